#include "FencePolygon.h"

#include "FenceGeometry.h"

CFencePolygon::CFencePolygon() : m_checker(CZonvexLoader::GetInstance()->CreateFenceChecker()) {}

CFencePolygon::~CFencePolygon() {
  if (m_checker) CZonvexLoader::GetInstance()->FreeFenceChecker(m_checker);
}

// A library that is loaded but gave no checker answers every point as outside:
// the fence then uses its own geometry.
bool CFencePolygon::UsesLibrary() const { return m_checker != 0 && CZonvexLoader::GetInstance()->IsLoaded(); }

// The library takes the latitude first, both here and in IsInside.
void CFencePolygon::SetPoints(const std::vector<FencePoint>& vertices) {
  CZonvexLoader* loader = CZonvexLoader::GetInstance();
  if (!UsesLibrary()) {
    ProjectPoints(vertices, kEllipsoidWgs84, m_vertices);
    return;
  }
  loader->ResetFence(m_checker);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const int last = (i + 1 == vertices.size()) ? 1 : 0;
    loader->AddFencePoint(m_checker, vertices[i].y, vertices[i].x, last);
  }
}

BOOL CFencePolygon::IsInside(const FencePoint* point) {
  if (UsesLibrary()) return CZonvexLoader::GetInstance()->IsInFence(m_checker, point->y, point->x) ? TRUE : FALSE;
  return IsInsideProjected(point);
}

// Ray towards increasing northing; an edge counts when the point's easting lies
// in its half-open easting range and the edge passes north of the point.
BOOL CFencePolygon::IsInsideProjected(const FencePoint* point) const {
  double projected[2];
  ProjectGaussKruger(point, kEllipsoidWgs84, projected);
  const double X = projected[0], Y = projected[1];
  bool inside = false;
  const size_t n = m_vertices.size();
  for (size_t i = 0; i < n; ++i) {
    const FencePoint& from = m_vertices[i];
    const FencePoint& to = m_vertices[(i + 1) % n];
    if (from.y == to.y) continue;
    const double low = from.y < to.y ? from.y : to.y;
    const double high = from.y < to.y ? to.y : from.y;
    if (Y < low || Y >= high) continue;
    const double edgeNorthing = from.x + (to.x - from.x) * (Y - from.y) / (to.y - from.y);
    if (edgeNorthing > X) inside = !inside;
  }
  return inside ? TRUE : FALSE;
}
