// The icons a window is given with WM_SETICON, and what the presenter reads
// of a window to tell the desktop about it.
#pragma once

#include "win/window.h"

// The kinds of icon of WM_SETICON and WM_GETICON.
#ifndef ICON_SMALL
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2
#endif

namespace qw::window {

// WM_SETICON: stores the icon of the kind `which` (ICON_BIG, ICON_SMALL); answers the previous one.
LRESULT SetWindowIcon(HWND hwnd, WPARAM which, HICON icon);
// WM_GETICON: ICON_SMALL2 falls back to the big icon, as the caption does.
LRESULT WindowIcon(HWND hwnd, WPARAM which);

}  // namespace qw::window
