// The classic non-client area worked out from the styles.
#pragma once

#include "win/window.h"

namespace qw::window {

// The outer frame alone (thick, dialog or thin border), without client edges.
int OuterFrameThickness(DWORD style, DWORD exStyle);
int CaptionHeight(DWORD style, DWORD exStyle);
// Thickness of frame and caption on each side (no scroll bars, no menu).
RECT FrameInsets(DWORD style, DWORD exStyle);
// The client rectangle inside `windowRect` (same coordinates), scroll bars reserved.
RECT DefaultClientRect(const RECT& windowRect, DWORD style, DWORD exStyle);
// DefWindowProc's answer to WM_NCHITTEST for a point in screen coordinates.
LRESULT DefaultHitTest(HWND hwnd, POINT screen);

}  // namespace qw::window
