#include "FenceChecker.h"

#include <cstddef>

void FenceChecker::AddPoint(double x, double y) {
  if (m_minY > y) m_minY = y;
  if (x < m_minX) m_minX = x;
  if (m_maxY < y) m_maxY = y;
  if (x > m_maxX) m_maxX = x;
  m_vertices.emplace_back(y, x);
}

void FenceChecker::Reset() { m_vertices.clear(); }

// Only a point beyond the box in both coordinates at once is rejected here;
// the crossing count decides every other point.
bool FenceChecker::OutsideBounds(double x, double y) const {
  return (y < m_minY && x < m_minX) || (y > m_maxY && x > m_maxX);
}

bool FenceChecker::Contains(double x, double y) const {
  if (OutsideBounds(x, y)) return false;
  bool inside = false;
  const std::size_t n = m_vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i == 0) ? n - 1 : i - 1;
    const double yi = m_vertices[i].first, xi = m_vertices[i].second;
    const double yj = m_vertices[j].first, xj = m_vertices[j].second;
    if ((x <= xi) == (x <= xj)) continue;
    const double edgeY = (x - xi) * (yj - yi) / (xj - xi) + yi;
    if (y <= edgeY) inside = !inside;
  }
  return inside;
}
