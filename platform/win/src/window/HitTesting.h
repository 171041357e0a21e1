// Finding the window under a point, with WM_NCHITTEST.
#pragma once

#include "win/window.h"

namespace qw::window {

struct HitResult {
  HWND hwnd = nullptr;
  LRESULT code = HTNOWHERE;
};

// The window that mouse input at `screen` goes to and its hit-test code.
// Hidden windows are skipped, HTTRANSPARENT passes to the window below, and a
// disabled child gives the point to its parent. Sends WM_NCHITTEST.
HitResult HitTestScreen(POINT screen);
// Whether `screen` lies in the window's rectangle and its window region.
bool PointInWindow(HWND hwnd, POINT screen);

}  // namespace qw::window
