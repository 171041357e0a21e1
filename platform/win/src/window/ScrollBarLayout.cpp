/*
 * Divides a scroll bar into arrows, track and thumb, and converts between scroll positions and
 * pixels. LayOutScrollBar computes lengths along the bar, PartRect turns them into rectangles, and
 * PartAt tests a point against those same rectangles, so drawing and hit testing agree.
 * PositionAtThumbOffset reverses the thumb placement for dragging.
 */
#include "ScrollBarLayout.h"

#include <algorithm>

namespace qw::window {
namespace {

constexpr int kMinThumbLength = 8;

int Length(const RECT& r, bool vertical) { return vertical ? r.bottom - r.top : r.right - r.left; }
int Breadth(const RECT& r, bool vertical) { return vertical ? r.right - r.left : r.bottom - r.top; }

// A band of the bar from `from` to `to` along its length.
RECT Band(const ScrollBarLayout& layout, int from, int to) {
  RECT r = layout.bar;
  if (layout.vertical) {
    r.top = layout.bar.top + from;
    r.bottom = layout.bar.top + to;
  } else {
    r.left = layout.bar.left + from;
    r.right = layout.bar.left + to;
  }
  return r;
}

int ThumbLength(int trackLength, const ScrollBarData& data, int breadth) {
  // With no page size there is no proportion to show, so the thumb is square unless the track is
  // shorter.
  if (data.page == 0) return std::min(breadth, trackLength);
  const long long range = static_cast<long long>(data.max) - data.min + 1;
  // The thumb takes the page's share of the range, in 64 bits against overflow. A track of 68, a
  // range of 0 to 99 and a page of 25 give 17; a page of 3 gives 2, raised to the minimum of 8.
  const long long scaled = static_cast<long long>(trackLength) * data.page / range;
  return static_cast<int>(std::max<long long>(scaled, kMinThumbLength));
}

}  // namespace

ScrollBarLayout LayOutScrollBar(const RECT& bar, bool vertical, const ScrollBarData& data, int position,
                                bool enabled) {
  ScrollBarLayout layout;
  layout.bar = bar;
  layout.vertical = vertical;
  const int length = std::max(Length(bar, vertical), 0);
  // On a short bar the arrows shrink to share the length: a bar 20 long and 16 wide gets two
  // arrows of 10 and no track.
  layout.arrow = std::min(Breadth(bar, vertical), length / 2);
  layout.trackLength = length - 2 * layout.arrow;
  const bool movable = enabled && CanScroll(data) && data.disabledArrows != ESB_DISABLE_BOTH;
  if (!movable) return layout;
  const int thumb = ThumbLength(layout.trackLength, data, Breadth(bar, vertical));
  // The minimum length can exceed a tiny track; the thumb is then left out, with thumbLength still
  // 0.
  if (thumb > layout.trackLength) return layout;
  layout.thumbLength = thumb;
  const long long span = static_cast<long long>(MaxScrollPos(data)) - data.min;
  const int room = layout.trackLength - thumb;
  const long long along = std::clamp<long long>(static_cast<long long>(position) - data.min, 0, span);
  // Scales the position to the free room: with a room of 51 and a span of 75, 50 steps from the
  // minimum put the thumb at 34.
  layout.thumbOffset = span > 0 ? static_cast<int>(along * room / span) : 0;
  return layout;
}

RECT PartRect(const ScrollBarLayout& layout, ScrollPart part) {
  const int trackStart = layout.arrow;
  const int trackEnd = layout.arrow + layout.trackLength;
  const int thumbStart = trackStart + layout.thumbOffset;
  const int thumbEnd = thumbStart + layout.thumbLength;
  switch (part) {
    case ScrollPart::LineUp: return Band(layout, 0, layout.arrow);
    case ScrollPart::LineDown: return Band(layout, trackEnd, trackEnd + layout.arrow);
    case ScrollPart::Thumb: return layout.thumbLength ? Band(layout, thumbStart, thumbEnd) : RECT{};
    case ScrollPart::PageUp: return Band(layout, trackStart, layout.thumbLength ? thumbStart : trackStart);
    case ScrollPart::PageDown: return Band(layout, layout.thumbLength ? thumbEnd : trackEnd, trackEnd);
    case ScrollPart::None: break;
  }
  return RECT{};
}

ScrollPart PartAt(const ScrollBarLayout& layout, POINT pt) {
  if (!PtInRect(&layout.bar, pt)) return ScrollPart::None;
  // The parts only share edges, and PtInRect excludes right and bottom, so at most one part
  // matches.
  for (ScrollPart part : {ScrollPart::LineUp, ScrollPart::LineDown, ScrollPart::Thumb, ScrollPart::PageUp,
                          ScrollPart::PageDown}) {
    const RECT r = PartRect(layout, part);
    if (PtInRect(&r, pt)) return part;
  }
  return ScrollPart::None;
}

int PositionAtThumbOffset(const ScrollBarLayout& layout, const ScrollBarData& data, int offset) {
  const int room = layout.trackLength - layout.thumbLength;
  const long long span = static_cast<long long>(MaxScrollPos(data)) - data.min;
  // A thumb with no room to move stands for the minimum; this also keeps the division below from
  // dividing by zero.
  if (room <= 0 || span <= 0) return data.min;
  const long long along = std::clamp(offset, 0, room);
  // Adding half the room rounds to the nearest position. With a room of 51 and a span of 75,
  // offset 34 gives back 50, and offset 10 gives 15 instead of 14.
  return static_cast<int>(data.min + (along * span + room / 2) / room);
}

}  // namespace qw::window
