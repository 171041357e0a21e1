// The scroll bars of a window (SB_HORZ, SB_VERT) in its non-client area, and
// the scroll bar control (SB_CTL), seen the same way: where a bar lies, how
// it is drawn and who hears about it.
#pragma once

#include <windows.h>

#include "ScrollBarLayout.h"

namespace qw::window {

// The bar in screen coordinates; false when it is not shown.
bool ScrollBarScreenRect(HWND hwnd, int bar, RECT* screen);
bool IsVerticalBar(HWND hwnd, int bar);
bool IsBarEnabled(HWND hwnd, int bar);
// The layout of the bar on screen with its data as stored now.
bool CurrentScrollBarLayout(HWND hwnd, int bar, ScrollBarLayout* layout, ScrollBarData* data);
// Shows or hides a window's own bar (WS_HSCROLL / WS_VSCROLL) and recomputes its client area.
void ShowWindowScrollBar(HWND hwnd, int bar, bool show);
// Draws the bar again now.
void RedrawScrollBar(HWND hwnd, int bar);
// WM_NCPAINT: draws the window's own scroll bars and the size box between them.
void PaintWindowScrollBars(HWND hwnd);
// WM_HSCROLL / WM_VSCROLL with `code` to whoever the bar reports to.
void SendScrollRequest(HWND hwnd, int bar, int code, int position);

}  // namespace qw::window
