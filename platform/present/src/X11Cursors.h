// The window system's standard cursors as X font cursor shapes.
#pragma once

#include "win/base.h"

namespace qw::present {

// The X font cursor shape for a cursor handle; the arrow for anything else.
unsigned int FontCursorShape(HCURSOR cursor);

}  // namespace qw::present
