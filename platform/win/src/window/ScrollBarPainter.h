// Draws a scroll bar in the classic look: arrow buttons, the track and a
// raised thumb.
#pragma once

#include <windows.h>

#include "ScrollBarLayout.h"

namespace qw::window {

void PaintScrollBar(HDC dc, const ScrollBarLayout& layout, const ScrollBarData& data, bool enabled,
                    ScrollPart pressed);

}  // namespace qw::window
