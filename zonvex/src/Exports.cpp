#include <new>

#include "FenceChecker.h"
#include "UaeBoundary.h"
#include "Zonvex.h"
#include "ZonvexLog.h"

namespace {

UaeBoundary* g_boundaryHolder = nullptr;
UaeBoundary* g_initialisedBoundary = nullptr;

FenceChecker* AsChecker(void* handle) { return static_cast<FenceChecker*>(handle); }

}  // namespace

ZONVEX_API int LIBVORNIK_Initialize() {
  InitZonvexLog(L"", L"LibZonvex.txt");
  if (!g_boundaryHolder) g_boundaryHolder = new (std::nothrow) UaeBoundary;
  if (g_boundaryHolder) g_boundaryHolder->BuildUaePolygon();
  g_initialisedBoundary = g_boundaryHolder;
  return 0;
}

ZONVEX_API int LIBVORNIK_Free() {
  g_initialisedBoundary = nullptr;
  delete g_boundaryHolder;
  g_boundaryHolder = nullptr;
  return 0;
}

ZONVEX_API int LIBVORNIK_IsInUAE(double x, double y, unsigned char* inside) {
  if (!g_initialisedBoundary) return 1;
  *inside = g_initialisedBoundary->Contains(x, y) ? 1 : 0;
  return 0;
}

ZONVEX_API int LIBVORNIK_CreateFenceChecker(void** checker) {
  FenceChecker* created = new (std::nothrow) FenceChecker;
  if (!created) return 1;
  *checker = created;
  return 0;
}

ZONVEX_API int LIBVORNIK_FreeFenceChecker(void* checker) {
  if (!checker) return 1;
  delete AsChecker(checker);
  return 0;
}

ZONVEX_API int LIBVORNIK_ResetFence(void* checker) {
  if (!checker) return 1;
  AsChecker(checker)->Reset();
  return 0;
}

ZONVEX_API int LIBVORNIK_AddFencePoint(void* checker, double x, double y, int /*flag*/) {
  if (!checker) return 1;
  try {
    AsChecker(checker)->AddPoint(x, y);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

ZONVEX_API int LIBVORNIK_IsInFence(void* checker, double x, double y, unsigned char* inside) {
  if (!checker) return 1;
  *inside = AsChecker(checker)->Contains(x, y) ? 1 : 0;
  return 0;
}
