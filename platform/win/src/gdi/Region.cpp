#include "Region.h"

#include <algorithm>
#include <cmath>

namespace qw::gdi {

namespace {

using Span = Region::Span;

bool Apply(int mode, bool inA, bool inB) {
  switch (mode) {
    case RGN_AND: return inA && inB;
    case RGN_OR: return inA || inB;
    case RGN_XOR: return inA != inB;
    case RGN_DIFF: return inA && !inB;
    default: return inA;
  }
}

bool Inside(const std::vector<Span>* spans, int x) {
  if (!spans) return false;
  for (const Span& span : *spans) {
    if (x >= span.left && x < span.right) return true;
  }
  return false;
}

std::vector<Span> CombineSpans(const std::vector<Span>* a, const std::vector<Span>* b, int mode) {
  std::vector<int> edges;
  for (const auto* spans : {a, b}) {
    if (!spans) continue;
    for (const Span& span : *spans) {
      edges.push_back(span.left);
      edges.push_back(span.right);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<Span> result;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    if (!Apply(mode, Inside(a, edges[i]), Inside(b, edges[i]))) continue;
    if (!result.empty() && result.back().right == edges[i]) {
      result.back().right = edges[i + 1];
    } else {
      result.push_back(Span{edges[i], edges[i + 1]});
    }
  }
  return result;
}

// Horizontal half-extent of an ellipse at a row centre, or negative outside.
double EllipseHalfWidth(double radiusX, double radiusY, double dy) {
  if (radiusY <= 0) return -1;
  const double t = dy / radiusY;
  if (std::fabs(t) >= 1) return -1;
  return radiusX * std::sqrt(1 - t * t);
}

// Pixels whose centres lie in [from, to).
Span CentreSpan(double from, double to) {
  return Span{static_cast<int>(std::ceil(from - 0.5)), static_cast<int>(std::ceil(to - 0.5))};
}

}  // namespace

Region Region::FromRect(const RECT& rect) {
  Region region;
  const int left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
  const int top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
  if (left < right && top < bottom) region.bands_.push_back(Band{top, bottom, {Span{left, right}}});
  return region;
}

Region Region::FromRows(int top, const std::vector<std::vector<Span>>& rows) {
  Region region;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<Span> spans;
    for (const Span& span : rows[i]) {
      if (span.left < span.right) spans.push_back(span);
    }
    const int y = top + static_cast<int>(i);
    region.AppendBand(y, y + 1, std::move(spans));
  }
  return region;
}

Region Region::FromEllipse(const RECT& box) { return FromRoundRect(box, box.right - box.left, box.bottom - box.top); }

Region Region::FromRoundRect(const RECT& box, int ellipseWidth, int ellipseHeight) {
  const int left = std::min(box.left, box.right), right = std::max(box.left, box.right);
  const int top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
  const double radiusX = std::min(std::abs(ellipseWidth), right - left) / 2.0;
  const double radiusY = std::min(std::abs(ellipseHeight), bottom - top) / 2.0;
  std::vector<std::vector<Span>> rows;
  for (int y = top; y < bottom; ++y) {
    const double centre = y + 0.5;
    double dy = 0;
    if (centre < top + radiusY) dy = centre - (top + radiusY);
    if (centre > bottom - radiusY) dy = centre - (bottom - radiusY);
    const double half = dy == 0 ? radiusX : EllipseHalfWidth(radiusX, radiusY, dy);
    if (half < 0) {
      rows.emplace_back();
      continue;
    }
    rows.push_back({CentreSpan(left + radiusX - half, right - radiusX + half)});
  }
  return FromRows(top, rows);
}

Region Region::FromPolygons(const std::vector<std::vector<POINT>>& polygons, int fillMode) {
  int top = INT32_MAX, bottom = INT32_MIN;
  for (const auto& polygon : polygons) {
    for (const POINT& point : polygon) {
      top = std::min(top, static_cast<int>(point.y));
      bottom = std::max(bottom, static_cast<int>(point.y));
    }
  }
  if (top >= bottom) return Region();
  std::vector<std::vector<Span>> rows;
  for (int y = top; y < bottom; ++y) {
    const double centre = y + 0.5;
    std::vector<std::pair<double, int>> crossings;
    for (const auto& polygon : polygons) {
      for (size_t i = 0; i < polygon.size(); ++i) {
        const POINT& a = polygon[i];
        const POINT& b = polygon[(i + 1) % polygon.size()];
        if ((a.y <= centre) == (b.y <= centre)) continue;
        const double x = a.x + (centre - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
        crossings.emplace_back(x, b.y > a.y ? 1 : -1);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<Span> spans;
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += fillMode == WINDING ? crossings[i].second : 1;
      const bool inside = fillMode == WINDING ? winding != 0 : (winding % 2) != 0;
      if (!inside) continue;
      const Span span = CentreSpan(crossings[i].first, crossings[i + 1].first);
      if (!spans.empty() && spans.back().right >= span.left) {
        spans.back().right = std::max(spans.back().right, span.right);
      } else {
        spans.push_back(span);
      }
    }
    rows.push_back(std::move(spans));
  }
  return FromRows(top, rows);
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  std::vector<int> edges;
  for (const Region* region : {&a, &b}) {
    for (const Band& band : region->bands_) {
      edges.push_back(band.top);
      edges.push_back(band.bottom);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  Region result;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    result.AppendBand(edges[i], edges[i + 1], CombineSpans(a.SpansAt(edges[i]), b.SpansAt(edges[i]), mode));
  }
  return result;
}

void Region::AppendBand(int top, int bottom, std::vector<Span> spans) {
  if (spans.empty()) return;
  if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
    bands_.back().bottom = bottom;
    return;
  }
  bands_.push_back(Band{top, bottom, std::move(spans)});
}

const std::vector<Span>* Region::SpansAt(int y) const {
  for (const Band& band : bands_) {
    if (y >= band.top && y < band.bottom) return &band.spans;
  }
  return nullptr;
}

int Region::Complexity() const {
  if (bands_.empty()) return NULLREGION;
  return bands_.size() == 1 && bands_[0].spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Region::Bounds() const {
  if (bands_.empty()) return RECT{0, 0, 0, 0};
  RECT bounds{INT32_MAX, bands_.front().top, INT32_MIN, bands_.back().bottom};
  for (const Band& band : bands_) {
    bounds.left = std::min(bounds.left, static_cast<LONG>(band.spans.front().left));
    bounds.right = std::max(bounds.right, static_cast<LONG>(band.spans.back().right));
  }
  return bounds;
}

bool Region::Contains(int x, int y) const { return Inside(SpansAt(y), x); }

bool Region::Intersects(const RECT& rect) const {
  for (const Band& band : bands_) {
    if (band.bottom <= rect.top || band.top >= rect.bottom) continue;
    for (const Span& span : band.spans) {
      if (span.right > rect.left && span.left < rect.right) return true;
    }
  }
  return false;
}

void Region::Offset(int dx, int dy) {
  for (Band& band : bands_) {
    band.top += dy;
    band.bottom += dy;
    for (Span& span : band.spans) {
      span.left += dx;
      span.right += dx;
    }
  }
}

std::vector<RECT> Region::Rects() const {
  std::vector<RECT> rects;
  for (const Band& band : bands_) {
    for (const Span& span : band.spans) rects.push_back(RECT{span.left, band.top, span.right, band.bottom});
  }
  return rects;
}

bool Region::operator==(const Region& other) const {
  if (bands_.size() != other.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i) {
    const Band& a = bands_[i];
    const Band& b = other.bands_[i];
    if (a.top != b.top || a.bottom != b.bottom || a.spans != b.spans) return false;
  }
  return true;
}

}  // namespace qw::gdi
