// One polygon tested by the even-odd rule with a ray towards increasing y.
#pragma once

#include <utility>
#include <vector>

class FenceChecker {
 public:
  // Appends the vertex (x, y) and widens the bounds. May throw std::bad_alloc.
  void AddPoint(double x, double y);
  // Empties the vertex list; the bounds keep the extent seen so far.
  void Reset();
  bool Contains(double x, double y) const;

  double MinX() const { return m_minX; }
  double MinY() const { return m_minY; }
  double MaxX() const { return m_maxX; }
  double MaxY() const { return m_maxY; }

 private:
  bool OutsideBounds(double x, double y) const;

  std::vector<std::pair<double, double>> m_vertices;  // each stored as (y, x)
  double m_minY = 1000000000.0;
  double m_minX = 1000000000.0;
  double m_maxY = -1000000000.0;
  double m_maxX = -1000000000.0;
};
