/*
 * Draws a scroll bar from a finished layout: both arrows, the track on either side of the thumb,
 * then the thumb. Rectangles come from PartRect in the layout's coordinates, so the caller must
 * first shift the layout to the DC's origin. Parts with an empty rectangle are skipped.
 */
#include "ScrollBarPainter.h"

namespace qw::window {
namespace {

UINT ArrowKind(bool vertical, bool first) {
  if (vertical) return first ? DFCS_SCROLLUP : DFCS_SCROLLDOWN;
  return first ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT;
}

void PaintArrow(HDC dc, const ScrollBarLayout& layout, ScrollPart part, bool active, bool pressed) {
  RECT r = PartRect(layout, part);
  if (IsRectEmpty(&r)) return;
  UINT state = ArrowKind(layout.vertical, part == ScrollPart::LineUp);
  if (!active) state |= DFCS_INACTIVE;
  if (pressed) state |= DFCS_PUSHED | DFCS_FLAT;
  DrawFrameControl(dc, &r, DFC_SCROLL, state);
}

void PaintTrack(HDC dc, const ScrollBarLayout& layout, ScrollPart part, bool pressed) {
  const RECT r = PartRect(layout, part);
  if (IsRectEmpty(&r)) return;
  // The half being pressed is filled darker to show a page scroll in progress.
  FillRect(dc, &r, GetSysColorBrush(pressed ? COLOR_3DDKSHADOW : COLOR_SCROLLBAR));
}

void PaintThumb(HDC dc, const ScrollBarLayout& layout) {
  RECT r = PartRect(layout, ScrollPart::Thumb);
  if (IsRectEmpty(&r)) return;
  // BF_MIDDLE fills the inside as well as drawing the raised edge.
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

}  // namespace

void PaintScrollBar(HDC dc, const ScrollBarLayout& layout, const ScrollBarData& data, bool enabled,
                    ScrollPart pressed) {
  const bool movable = layout.thumbLength > 0;
  // Each arrow can be disabled by itself, but without a thumb there is nothing to scroll and both
  // are drawn inactive.
  const bool firstActive = enabled && movable && !(data.disabledArrows & ESB_DISABLE_LTUP);
  const bool lastActive = enabled && movable && !(data.disabledArrows & ESB_DISABLE_RTDN);
  PaintArrow(dc, layout, ScrollPart::LineUp, firstActive, pressed == ScrollPart::LineUp);
  PaintArrow(dc, layout, ScrollPart::LineDown, lastActive, pressed == ScrollPart::LineDown);
  PaintTrack(dc, layout, ScrollPart::PageUp, pressed == ScrollPart::PageUp);
  PaintTrack(dc, layout, ScrollPart::PageDown, pressed == ScrollPart::PageDown);
  PaintThumb(dc, layout);
}

}  // namespace qw::window
