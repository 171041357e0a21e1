// The classic frame of a window, drawn by DefWindowProc on WM_NCPAINT: outer
// border, caption with its title and buttons, and client edges.
#pragma once

#include "win/window.h"

namespace qw::window {

// `active` chooses the active or inactive caption colours.
void PaintWindowFrame(HWND hwnd, bool active);

}  // namespace qw::window
