// The shape of a colour-keyed layered window: the pixels of its back buffer
// that are not the colour key, within its window region when it has one.
#pragma once

#include <vector>

#include "win/base.h"

namespace qw::present {

// Rectangles in window coordinates, row bands merged where rows repeat.
std::vector<RECT> ColourKeyShape(HWND topLevel, COLORREF key, HRGN region);
// The same for a window that draws its own alpha, shown where no compositor
// can blend it: its opaque pixels (a drop shadow has none).
std::vector<RECT> AlphaShape(HWND topLevel, HRGN region);

}  // namespace qw::present
