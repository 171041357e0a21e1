/*
 * Keeps a route as projected points and reports a point as inside when it is nearer than the width
 * to one of the route's segments.
 */
#include "FenceLine.h"

#include "FenceGeometry.h"

void CFenceLine::SetPoints(const std::vector<FencePoint>& route, double width) {
  ProjectPoints(route, kEllipsoidWgs84, m_points);
  m_width = width;
}

BOOL CFenceLine::IsInside(const FencePoint* point) {
  double projected[2];
  ProjectGaussKruger(point, kEllipsoidWgs84, projected);
  for (size_t i = 0; i + 1 < m_points.size(); ++i) {
    const double from[2] = {m_points[i].x, m_points[i].y};
    const double to[2] = {m_points[i + 1].x, m_points[i + 1].y};
    const double distance = PointToSegmentDistance(from, to, projected);
    // Negative results are markers, not distances; without the first test they would count as
    // inside.
    if (distance >= 0 && distance < m_width) return TRUE;
  }
  return FALSE;
}
