#include "FenceFactory.h"

#include "FenceCircle.h"
#include "FenceLine.h"
#include "FencePolygon.h"
#include "ObjPoolEx.h"

namespace {

// Built during static initialisation, before the application starts, and
// destroyed at exit together with every fence they made.
CObjPoolEx<CFenceCircle> g_circlePool;
CObjPoolEx<CFenceLine> g_linePool;
CObjPoolEx<CFencePolygon> g_polygonPool;
CFenceFactory g_factory;

CFence* TakeFence(int type) {
  switch (type) {
    case FENCE_POLYGON:
      return g_polygonPool.Alloc();
    case FENCE_CIRCLE:
      return g_circlePool.Alloc();
    case FENCE_LINE:
      return g_linePool.Alloc();
    default:
      return nullptr;
  }
}

}  // namespace

CFenceFactory& CFenceFactory::Instance() { return g_factory; }

CFence* CFenceFactory::CreateFence(int type) {
  CFence* fence = TakeFence(type);
  if (fence) fence->SetType(type);
  return fence;
}

// A fence goes back to the pool that made it, so a fence whose type was
// changed is never handed out later as an object of another class.
void CFenceFactory::ReleaseFence(CFence* fence) {
  if (!fence) return;
  const int type = fence->GetType();
  if (type != FENCE_POLYGON && type != FENCE_CIRCLE && type != FENCE_LINE) return;
  if (auto* polygon = dynamic_cast<CFencePolygon*>(fence)) {
    g_polygonPool.Free(polygon);
  } else if (auto* circle = dynamic_cast<CFenceCircle*>(fence)) {
    g_circlePool.Free(circle);
  } else if (auto* line = dynamic_cast<CFenceLine*>(fence)) {
    g_linePool.Free(line);
  }
}
