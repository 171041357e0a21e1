// Tells the top-level-window observer what happened to a window.
#pragma once

#include "qw/WindowState.h"

namespace qw::user {

// True for a live window without a parent (message-only windows excluded).
bool IsTopLevelWindow(HWND hwnd);
// Tells the observer when `hwnd` is a top-level window. Call without locks held.
void NotifyTopLevel(HWND hwnd, TopLevelEvent event);
// Tells the observer unconditionally (for windows already gone from the table).
void NotifyTopLevelAlways(HWND hwnd, TopLevelEvent event);

}  // namespace qw::user
