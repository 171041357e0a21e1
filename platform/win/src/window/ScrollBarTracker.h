// Follows the mouse pressed on a scroll bar until it is released: arrows and
// the track repeat their request while held, the thumb reports where it is
// dragged.
#pragma once

#include <windows.h>

namespace qw::window {

// Holds the mouse (capture and a local message loop) until the left button is released.
void TrackScrollBar(HWND hwnd, int bar, POINT screen);

}  // namespace qw::window
