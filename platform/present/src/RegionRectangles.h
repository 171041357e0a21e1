// A window region as rectangles, for shaping the window on the display.
#pragma once

#include <vector>

#include "win/base.h"

namespace qw::present {

// The region within (0, 0, width, height) as row bands of spans; identical
// neighbouring rows are merged. Empty for a dead or empty region.
std::vector<RECT> RegionRectangles(HRGN region, int width, int height);

}  // namespace qw::present
