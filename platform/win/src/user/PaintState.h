// Invalid areas of windows. Call with WaitMutex() held unless noted.
#pragma once

#include "Window.h"

namespace qw::user {

void AddInvalid(Window& window, const RECT& area, bool erase);
// Null validates everything.
void RemoveInvalid(Window& window, const RECT* area);
RECT ClientRectOf(const Window& window);

// Lock not held: dispatches WM_PAINT and validates the window afterwards when
// the handler validated nothing, so a handler without BeginPaint cannot make
// the thread paint forever.
LRESULT DispatchPaint(HWND hwnd);

}  // namespace qw::user
