// The classic non-client area worked out from the styles.
#pragma once

#include "win/window.h"

namespace qw::window {

// Thickness of frame and caption on each side (no scroll bars, no menu).
RECT FrameInsets(DWORD style, DWORD exStyle);
// The client rectangle inside `windowRect` (same coordinates), scroll bars reserved.
RECT DefaultClientRect(const RECT& windowRect, DWORD style, DWORD exStyle);
// DefWindowProc's answer to WM_NCHITTEST for a point in screen coordinates.
LRESULT DefaultHitTest(HWND hwnd, POINT screen);

}  // namespace qw::window
