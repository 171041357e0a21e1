/*
 * Locates, draws and toggles scroll bars, treating a window's own bars and a scroll bar control
 * alike. Everything starts from ScrollBarScreenRect; CurrentScrollBarLayout adds the stored data
 * and works out the parts in screen coordinates, and painting shifts them to the origin of the DC
 * in use. Window bars are drawn straight into the window DC, whereas a control is invalidated and
 * repaints itself.
 */
#include "ScrollBarFrame.h"

#include "ScrollBarPainter.h"

namespace qw::window {
namespace {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

RECT ClientOnScreen(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

// Does nothing for a bar that is not shown, so PaintWindowScrollBars can call it for both bars
// unconditionally.
void PaintBarInto(HDC dc, HWND hwnd, int bar, const POINT& dcOrigin) {
  ScrollBarLayout layout;
  ScrollBarData data;
  if (!CurrentScrollBarLayout(hwnd, bar, &layout, &data)) return;
  OffsetRect(&layout.bar, -dcOrigin.x, -dcOrigin.y);
  PaintScrollBar(dc, layout, data, IsBarEnabled(hwnd, bar), data.pressed);
}

// Non-client drawing goes through the window DC, whose origin is the
// window's top-left corner.
HDC NonClientDc(HWND hwnd, POINT* dcOrigin, HWND* dcOwner) {
  RECT window{};
  if (!GetWindowRect(hwnd, &window)) return nullptr;
  *dcOrigin = POINT{window.left, window.top};
  *dcOwner = hwnd;
  return GetWindowDC(hwnd);
}

void PaintSizeBox(HDC dc, HWND hwnd, const POINT& dcOrigin) {
  RECT vertical{}, horizontal{};
  if (!ScrollBarScreenRect(hwnd, SB_VERT, &vertical) || !ScrollBarScreenRect(hwnd, SB_HORZ, &horizontal)) return;
  // The corner where the bars meet belongs to neither: a vertical bar {180, 24, 196, 80} and a
  // horizontal one {4, 80, 180, 96} leave the box {180, 80, 196, 96}.
  RECT box{vertical.left, horizontal.top, vertical.right, horizontal.bottom};
  OffsetRect(&box, -dcOrigin.x, -dcOrigin.y);
  FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
}

}  // namespace

bool ScrollBarScreenRect(HWND hwnd, int bar, RECT* screen) {
  if (!IsWindow(hwnd)) return false;
  if (bar == SB_CTL) {
    *screen = ClientOnScreen(hwnd);
    return true;
  }
  if (bar != SB_HORZ && bar != SB_VERT) return false;
  if (!(StyleOf(hwnd) & StyleBit(bar))) return false;
  // The bars lie just outside the client area, so this holds only while the client rectangle has
  // already been reduced to make room for them.
  const RECT client = ClientOnScreen(hwnd);
  if (bar == SB_VERT) {
    *screen = RECT{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
  } else {
    *screen = RECT{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  }
  return true;
}

bool IsVerticalBar(HWND hwnd, int bar) {
  if (bar == SB_CTL) return (StyleOf(hwnd) & SBS_VERT) != 0;
  return bar == SB_VERT;
}

bool IsBarEnabled(HWND hwnd, int bar) {
  // A bar with one arrow disabled still counts as enabled.
  return IsWindowEnabled(hwnd) && ScrollBarOf(hwnd, bar).disabledArrows != ESB_DISABLE_BOTH;
}

// On false neither output is written, so callers must not use them.
bool CurrentScrollBarLayout(HWND hwnd, int bar, ScrollBarLayout* layout, ScrollBarData* data) {
  RECT screen{};
  if (!ScrollBarScreenRect(hwnd, bar, &screen)) return false;
  *data = ScrollBarOf(hwnd, bar);
  // During a drag the thumb follows the track position, while the stored position stays as it is.
  const int shown = data->tracking ? data->trackPos : data->pos;
  *layout = LayOutScrollBar(screen, IsVerticalBar(hwnd, bar), *data, shown, IsBarEnabled(hwnd, bar));
  return true;
}

void ShowWindowScrollBar(HWND hwnd, int bar, bool show) {
  const DWORD style = StyleOf(hwnd);
  const DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleBit(bar);
  const DWORD wanted = show ? (style | bits) : (style & ~bits);
  // Stopping here when nothing changes avoids a needless frame change, which matters when a window
  // sets its range again while handling WM_SIZE.
  if (wanted == style) return;
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
  // Changing the style alone does not recompute the client area; SWP_FRAMECHANGED does.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RedrawScrollBar(HWND hwnd, int bar) {
  if (bar == SB_CTL) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    return;
  }
  // A hidden window shows nothing: its frame, bars included, is painted
  // whole when it is shown.
  if (!IsWindowVisible(hwnd)) return;
  POINT origin{};
  HWND owner = nullptr;
  const HDC dc = NonClientDc(hwnd, &origin, &owner);
  if (!dc) return;
  PaintBarInto(dc, hwnd, bar, origin);
  ReleaseDC(owner, dc);
}

void PaintWindowScrollBars(HWND hwnd) {
  POINT origin{};
  HWND owner = nullptr;
  const HDC dc = NonClientDc(hwnd, &origin, &owner);
  if (!dc) return;
  PaintBarInto(dc, hwnd, SB_HORZ, origin);
  PaintBarInto(dc, hwnd, SB_VERT, origin);
  PaintSizeBox(dc, hwnd, origin);
  ReleaseDC(owner, dc);
}

void SendScrollRequest(HWND hwnd, int bar, int code, int position) {
  const UINT message = IsVerticalBar(hwnd, bar) ? WM_VSCROLL : WM_HSCROLL;
  // Only 16 bits of the position fit in the message, so 70000 arrives as 4464. GetScrollInfo with
  // SIF_TRACKPOS gives the full value during a drag.
  const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position));
  if (bar == SB_CTL) {
    // A control reports to its parent and names itself in lParam; a window's own bar reports to
    // the window with lParam 0.
    SendMessageW(GetParent(hwnd), message, wParam, reinterpret_cast<LPARAM>(hwnd));
  } else {
    SendMessageW(hwnd, message, wParam, 0);
  }
}

}  // namespace qw::window
