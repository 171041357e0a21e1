// Where the arrows, the track and the thumb of a scroll bar lie, and which
// part a point is on.
#pragma once

#include <windows.h>

#include "ScrollBarState.h"

namespace qw::window {

struct ScrollBarLayout {
  RECT bar{};
  bool vertical = true;
  int arrow = 0;          // length of each arrow button
  int trackLength = 0;    // between the arrows
  int thumbLength = 0;    // 0: no thumb
  int thumbOffset = 0;    // from the start of the track
};

// `position` is where the thumb is drawn (the track position while dragging).
ScrollBarLayout LayOutScrollBar(const RECT& bar, bool vertical, const ScrollBarData& data, int position,
                                bool enabled);
RECT PartRect(const ScrollBarLayout& layout, ScrollPart part);
ScrollPart PartAt(const ScrollBarLayout& layout, POINT pt);
// The position a thumb placed `offset` pixels into the track stands for.
int PositionAtThumbOffset(const ScrollBarLayout& layout, const ScrollBarData& data, int offset);

}  // namespace qw::window
