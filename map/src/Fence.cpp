#include "Fence.h"

void CFence::SetType(int type) { m_type = type; }

int CFence::GetType() { return m_type; }

BOOL CFence::IsInFence(const FencePoint* point, int) { return IsInside(point); }

// Every shape tests points in degrees and projects them itself, so the points
// are handed over as they are and the ellipsoid is left to the shapes.
int CFence::FilterPoints(const std::vector<FencePoint>& in, std::vector<FencePoint>& out, int) {
  for (const FencePoint& point : in) {
    if (IsInside(&point)) out.push_back(point);
  }
  return static_cast<int>(out.size());
}
