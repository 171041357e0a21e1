// What a scroll bar holds: range, page, position, the position of a thumb
// being dragged and the disabled arrows; kept per window and bar.
#pragma once

#include <windows.h>

#include <optional>

namespace qw::window {

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollBarData {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool tracking = false;
  UINT disabledArrows = ESB_ENABLE_BOTH;
  ScrollPart pressed = ScrollPart::None;  // held down by the mouse, drawn pushed
};

// The highest position the range and page allow.
int MaxScrollPos(const ScrollBarData& data);
// True when the range is larger than the page, so there is something to scroll.
bool CanScroll(const ScrollBarData& data);
// Applies the fields of `info` that its mask names, clamping page and position.
void ApplyScrollInfo(ScrollBarData& data, const SCROLLINFO& info);

// The bar's data (SB_HORZ, SB_VERT or SB_CTL); empty when never set.
std::optional<ScrollBarData> FindScrollBar(HWND hwnd, int bar);
// The bar's data, made with the defaults when never set.
ScrollBarData ScrollBarOf(HWND hwnd, int bar);
void StoreScrollBar(HWND hwnd, int bar, const ScrollBarData& data);
void ForgetScrollBars(HWND hwnd);

}  // namespace qw::window
