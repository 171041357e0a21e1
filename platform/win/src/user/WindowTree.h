// Walks of the window tree. Call with WaitMutex() held.
#pragma once

#include "Window.h"
#include "WindowTable.h"

namespace qw::user {

// True when `descendant` lies below `ancestor` (not equal).
bool IsDescendant(HWND ancestor, HWND descendant);
// WS_VISIBLE on the window and every parent.
bool IsVisibleInTree(const Window& window);
// The screen position of the window's client origin.
POINT ClientOriginOnScreen(const Window& window);
// The screen position of the window's top-left corner, and its rectangle.
POINT WindowOriginOnScreen(const Window& window);
RECT WindowRectOnScreen(const Window& window);
// The top-level window above (or equal to) `window`.
Window& RootOf(Window& window);

}  // namespace qw::user
