#include "RegionRectangles.h"

#include <algorithm>

#include <windows.h>

namespace qw::present {

namespace {

using Spans = std::vector<std::pair<int, int>>;

// The region offers no rectangle list, so rows are probed point by point
// within the region's bounding box.
Spans RowSpans(HRGN region, int y, int left, int right) {
  Spans spans;
  int start = -1;
  for (int x = left; x <= right; ++x) {
    const bool inside = x < right && PtInRegion(region, x, y);
    if (inside && start < 0) start = x;
    if (!inside && start >= 0) {
      spans.emplace_back(start, x);
      start = -1;
    }
  }
  return spans;
}

}  // namespace

std::vector<RECT> RegionRectangles(HRGN region, int width, int height) {
  RECT box;
  if (GetRgnBox(region, &box) == ERROR) return {};
  const int left = std::max<int>(box.left, 0), right = std::min<int>(box.right, width);
  const int top = std::max<int>(box.top, 0), bottom = std::min<int>(box.bottom, height);
  std::vector<RECT> rects;
  Spans band;
  int bandTop = top;
  for (int y = top; y <= bottom; ++y) {
    const Spans row = y < bottom ? RowSpans(region, y, left, right) : Spans{};
    if (y < bottom && row == band) continue;
    for (const auto& [x0, x1] : band) rects.push_back(RECT{x0, bandTop, x1, y});
    band = row;
    bandTop = y;
  }
  return rects;
}

}  // namespace qw::present
