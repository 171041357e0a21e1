/*
 * Lets a scroll bar control paint itself and track the mouse through the code that serves window
 * scroll bars, by passing SB_CTL.
 */
#include <windows.h>

#include "ScrollBarFrame.h"
#include "ScrollBarPainter.h"
#include "ScrollBarTracker.h"

namespace qw {

void PaintScrollBarControl(HWND control, HDC dc) {
  window::ScrollBarLayout layout;
  window::ScrollBarData data;
  if (!window::CurrentScrollBarLayout(control, SB_CTL, &layout, &data)) return;
  POINT origin{0, 0};
  ClientToScreen(control, &origin);
  // The layout comes in screen coordinates, while painting here is relative to the client origin.
  OffsetRect(&layout.bar, -origin.x, -origin.y);
  window::PaintScrollBar(dc, layout, data, window::IsBarEnabled(control, SB_CTL), data.pressed);
}

void TrackScrollBarControl(HWND control, POINT screen) { window::TrackScrollBar(control, SB_CTL, screen); }

}  // namespace qw
