// The window system's cursors on the X display: the standard ones as X font
// cursor shapes, the ones drawn from pixels as two-colour pixmap cursors.
#pragma once

#include <X11/Xlib.h>

#include "win/base.h"

namespace qw::present {

// An X cursor for the handle: a pixmap cursor for one drawn from pixels, a
// font cursor for a standard one, the arrow for anything else. The caller
// frees it.
Cursor CreateXCursor(Display* display, HCURSOR cursor);

}  // namespace qw::present
