/*
 * Works out the classic frame, caption and scroll bar space from style bits and system metrics.
 * FrameInsets turns the styles into a thickness per side; DefaultClientRect takes these off a
 * window rectangle, while AdjustWindowRectEx adds them to a client rectangle, so the two stay in
 * step. DefaultHitTest measures frame and caption with the same helpers but reads the client
 * rectangle from the live window, then hands frame points to FrameHit and caption points to
 * CaptionHit.
 */
#include <windows.h>

#include "NonClient.h"

namespace qw::window {
namespace {

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a non-zero test
// would give a merely bordered window a caption.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

int FrameThickness(DWORD style, DWORD exStyle) {
  int frame = OuterFrameThickness(style, exStyle);
  if (exStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) frame += GetSystemMetrics(SM_CXBORDER);
  return frame;
}

struct Layout {
  RECT window;
  RECT client;
  DWORD style;
  DWORD exStyle;
  int frame;
  int caption;
};

LRESULT FrameHit(const Layout& layout, POINT pt) {
  const RECT& w = layout.window;
  if (!(layout.style & WS_THICKFRAME)) return HTBORDER;
  // Corners reach further along the edge than the frame is thick, which makes them easier to grab.
  // With a frame of 4 and SM_CXSIZE of 18, a point on the top edge 10 pixels from the left is
  // still HTTOPLEFT.
  const int corner = GetSystemMetrics(SM_CXSIZE) + layout.frame;
  const bool left = pt.x < w.left + layout.frame;
  const bool right = pt.x >= w.right - layout.frame;
  const bool top = pt.y < w.top + layout.frame;
  const bool bottom = pt.y >= w.bottom - layout.frame;
  const bool nearLeft = pt.x < w.left + corner;
  const bool nearRight = pt.x >= w.right - corner;
  const bool nearTop = pt.y < w.top + corner;
  const bool nearBottom = pt.y >= w.bottom - corner;
  if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
  if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
  if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
  if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  // The caller passes only points outside the inner rectangle, so once left, right and top are
  // ruled out the bottom edge is what remains.
  return HTBOTTOM;
}

LRESULT CaptionHit(const Layout& layout, POINT pt) {
  // Buttons are taken as squares as wide as the caption is high. With the right edge at 296 and a
  // caption of 20, close starts at 276, maximize at 256 and minimize at 236.
  const int button = layout.caption;
  const RECT& w = layout.window;
  const int inner = w.left + layout.frame;
  int right = w.right - layout.frame;
  if (layout.style & WS_SYSMENU) {
    if (pt.x < inner + button && !(layout.exStyle & WS_EX_TOOLWINDOW)) return HTSYSMENU;
    if (pt.x >= right - button) return HTCLOSE;
    right -= button;
    // Either box style reserves both slots, so the minimize slot keeps its place when only one
    // style is set.
    if (layout.style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
      if (pt.x >= right - button) return HTMAXBUTTON;
      if (pt.x >= right - 2 * button) return HTMINBUTTON;
    }
  }
  return HTCAPTION;
}

}  // namespace

int OuterFrameThickness(DWORD style, DWORD exStyle) {
  // The order matters because styles overlap: WS_CAPTION includes WS_DLGFRAME and WS_BORDER, so a
  // captioned window without a sizing frame gets the dialog frame, not the thin border.
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

int CaptionHeight(DWORD style, DWORD exStyle) {
  if (!HasCaption(style)) return 0;
  return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

RECT FrameInsets(DWORD style, DWORD exStyle) {
  const int frame = FrameThickness(style, exStyle);
  // The fields hold thicknesses, not coordinates: a frame of 4 and a caption of 20 give {4, 24, 4,
  // 4}.
  return RECT{frame, frame + CaptionHeight(style, exStyle), frame, frame};
}

RECT DefaultClientRect(const RECT& windowRect, DWORD style, DWORD exStyle) {
  const RECT insets = FrameInsets(style, exStyle);
  RECT client{windowRect.left + insets.left, windowRect.top + insets.top, windowRect.right - insets.right,
              windowRect.bottom - insets.bottom};
  if (style & WS_VSCROLL) client.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) client.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // A window smaller than its own frame gets a client area of zero size instead of an inverted
  // rectangle.
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

LRESULT DefaultHitTest(HWND hwnd, POINT pt) {
  Layout layout{};
  if (!GetWindowRect(hwnd, &layout.window) || !PtInRect(&layout.window, pt)) return HTNOWHERE;
  layout.style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  layout.exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
  layout.frame = FrameThickness(layout.style, layout.exStyle);
  layout.caption = CaptionHeight(layout.style, layout.exStyle);
  GetClientRect(hwnd, &layout.client);
  // Treats the RECT as two points, so both corners move from client to screen coordinates, the
  // space `pt` is in.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&layout.client), 2);
  if (PtInRect(&layout.client, pt)) return HTCLIENT;
  const RECT& w = layout.window;
  const RECT inner{w.left + layout.frame, w.top + layout.frame, w.right - layout.frame, w.bottom - layout.frame};
  // Past this test the point is inside the frame, which the caption and scroll bar tests below
  // rely on.
  if (!PtInRect(&inner, pt)) return FrameHit(layout, pt);
  if (pt.y < inner.top + layout.caption) return CaptionHit(layout, pt);
  const bool vscroll = (layout.style & WS_VSCROLL) && pt.x >= layout.client.right;
  const bool hscroll = (layout.style & WS_HSCROLL) && pt.y >= layout.client.bottom;
  if (vscroll && hscroll) return HTSIZE;
  if (vscroll) return HTVSCROLL;
  if (hscroll) return HTHSCROLL;
  return HTBORDER;
}

}  // namespace qw::window

using namespace qw::window;

WIN_EXTERN_C_BEGIN

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) return FALSE;
  const RECT insets = FrameInsets(dwStyle, dwExStyle);
  lpRect->left -= insets.left;
  // Room is made for one menu row only. With insets {4, 24, 4, 4} and a menu height of 20, the
  // client {0, 0, 100, 50} becomes {-4, -44, 104, 54}.
  lpRect->top -= insets.top + (bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
  lpRect->right += insets.right;
  lpRect->bottom += insets.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

WIN_EXTERN_C_END
