#include "MainLayout.h"

#include <algorithm>

namespace {

RECT Box(int x, int y, int cx, int cy) { return RECT{x, y, x + cx, y + cy}; }

void PlaceUpper(MainLayoutResult& out, int layout, int left, int top, int right, int upperBottom, int fullBottom,
                int side, int sideGap) {
  const int width = right - left;
  const int height = upperBottom - top;
  switch (layout) {
    case 0:
      out.preview = Box(left, top, width, height);
      break;
    case 1:
      out.map = Box(left, top, width, height);
      break;
    case 2:
      out.preview = Box(left + side + sideGap, top, width - side - sideGap, height);
      out.map = Box(left, top, side, fullBottom - top);
      break;
    case 3:
      out.map = Box(left + side + sideGap, top, width - side - sideGap, height);
      out.preview = Box(left, top, side, fullBottom - top);
      out.previewDetached = 1;
      break;
    default:
      break;
  }
}

}  // namespace

int DefaultEventHeight(int clientHeight) { return clientHeight - 3 * ((clientHeight - 96) / 4) - 85; }

int SidePaneWidth(int areaWidth) { return std::max(284, static_cast<int>(areaWidth * 0.25)); }

MainLayoutResult ComputeMainLayout(const MainLayoutInput& in) {
  MainLayoutResult out{};
  const RECT& r = in.client;
  const int height = r.bottom - r.top;
  if (in.titleBarTemplate) {
    const int controlLeft = r.right - in.leftWidth;
    out.control = RECT{controlLeft, r.top, r.right, r.bottom};
    const int right = controlLeft - 6;
    const int eventHeight = in.showEvent ? DefaultEventHeight(height) : 0;
    const int upperBottom = in.showEvent ? r.bottom - eventHeight - 6 : r.bottom;
    PlaceUpper(out, in.layout, r.left, r.top, right, upperBottom, upperBottom, 274, 6);
    if (in.showEvent) out.event = Box(r.left, r.bottom - eventHeight, right - r.left, eventHeight);
    return out;
  }
  out.control = Box(r.left, r.top, in.leftWidth, height);
  const int x0 = r.left + in.leftWidth + in.splitterWidth;
  int eventHeight = 0;
  int splitter = 0;
  if (in.showEvent) {
    eventHeight = in.eventHeight > 0 ? in.eventHeight : DefaultEventHeight(height);
    splitter = in.splitterWidth;
  }
  const int upperBottom = r.bottom - eventHeight - splitter;
  const int side = SidePaneWidth(r.right - x0);
  // Layouts 2 and 3 put the side pane on the right over the full height.
  switch (in.layout) {
    case 0:
    case 1:
      PlaceUpper(out, in.layout, x0, r.top, r.right, upperBottom, r.bottom, 0, 0);
      break;
    case 2:
      out.preview = Box(x0, r.top, (r.right - side) - x0, upperBottom - r.top);
      out.map = Box(r.right - side, r.top, side, r.bottom - r.top);
      break;
    case 3:
      out.map = Box(x0, r.top, (r.right - side) - x0, upperBottom - r.top);
      out.preview = Box(r.right - side, r.top, side, r.bottom - r.top);
      out.previewDetached = 1;
      break;
    default:
      break;
  }
  if (in.showEvent) {
    const int eventRight = (in.layout == 2 || in.layout == 3) ? r.right - side : r.right;
    out.event = Box(x0, r.bottom - eventHeight, eventRight - x0, eventHeight);
  }
  return out;
}
