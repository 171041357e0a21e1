// Invalid areas of windows. Call with WaitMutex() held unless noted.
#pragma once

#include <vector>

#include "Window.h"

namespace qw::user {

void AddInvalid(Window& window, const RECT& area, bool erase);
// Null validates everything.
void RemoveInvalid(Window& window, const RECT* area);
RECT ClientRectOf(const Window& window);
// Invalidates `area` (client coordinates) of the window and of every visible
// window below it that lies there, whatever their clipping styles: used when
// what covered the area is gone, so nothing drawn there can be kept.
void InvalidateWithDescendants(Window& window, const RECT& area, bool erase);
// What of `before` lies outside `after`, as rectangles that do not overlap.
std::vector<RECT> Uncovered(const RECT& before, const RECT& after);

// Lock not held: dispatches WM_PAINT and validates the window afterwards when
// the handler validated nothing, so a handler without BeginPaint cannot make
// the thread paint forever.
LRESULT DispatchPaint(HWND hwnd);

}  // namespace qw::user
