// Moving and sizing a window with the mouse.
#pragma once

#include "win/window.h"

namespace qw::window {

// Runs while the button that went down at `start` (screen) on the part
// `hit` (HTCAPTION moves, the border codes size) stays down: captures the
// mouse, follows it with WM_MOVING/WM_SIZING and SetWindowPos, and ends on
// the button going up (Escape puts the window back).
void RunSizeMoveLoop(HWND hwnd, LRESULT hit, POINT start);

}  // namespace qw::window
