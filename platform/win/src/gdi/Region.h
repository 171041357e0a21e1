// A region as horizontal bands of disjoint spans, so every operation is
// pixel-exact. Pixels (x, y) with left <= x < right, top <= y < bottom.
#pragma once

#include <vector>

#include "win/gdi.h"

namespace qw::gdi {

class Region {
 public:
  struct Span {
    int left;
    int right;
    bool operator==(const Span&) const = default;
  };
  struct Band {
    int top;
    int bottom;
    std::vector<Span> spans;
  };

  Region() = default;
  static Region FromRect(const RECT& rect);
  static Region FromEllipse(const RECT& box);
  static Region FromRoundRect(const RECT& box, int ellipseWidth, int ellipseHeight);
  static Region FromPolygons(const std::vector<std::vector<POINT>>& polygons, int fillMode);
  // Rows [top, top + rows.size()) with their spans; adjacent equal rows merge.
  static Region FromRows(int top, const std::vector<std::vector<Span>>& rows);

  static Region Combine(const Region& a, const Region& b, int mode);

  bool IsEmpty() const { return bands_.empty(); }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  RECT Bounds() const;
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& rect) const;
  void Offset(int dx, int dy);
  std::vector<RECT> Rects() const;
  const std::vector<Band>& Bands() const { return bands_; }
  bool operator==(const Region& other) const;

 private:
  void AppendBand(int top, int bottom, std::vector<Span> spans);
  const std::vector<Span>* SpansAt(int y) const;

  std::vector<Band> bands_;
};

}  // namespace qw::gdi
