/*
 * Draws the non-client frame of a window from the outside in: border, caption, then sunken client
 * edges. PaintWindowFrame keeps one rectangle in window coordinates and shrinks it after each
 * part, so the order of the steps decides where the next part lands. Thickness and caption height
 * are computed from the window styles, and the same styles choose which buttons appear.
 */
#include <windows.h>

#include <string>

#include "FramePainter.h"
#include "NonClient.h"

namespace qw::window {
namespace {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
DWORD ExStyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)); }

void PaintOuterFrame(HDC dc, const RECT& bounds, DWORD style, int thickness) {
  RECT edge = bounds;
  // A thin border without a sizing or dialog frame is a single flat line.
  if (!(style & (WS_THICKFRAME | WS_DLGFRAME)) && thickness == 1) {
    FrameRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
    return;
  }
  const HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
  for (int ring = 0; ring < thickness; ++ring) {
    FrameRect(dc, &edge, face);
    InflateRect(&edge, -1, -1);
  }
  // The loop has shrunk the rectangle, so it is reset before the raised edge goes over the
  // outermost rings.
  edge = bounds;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
}

void PaintCaptionButtons(HDC dc, RECT caption, DWORD style) {
  if (!(style & WS_SYSMENU)) return;
  // In a caption 19 high the buttons are 15 wide. Measured from the right end, close spans 17 to
  // 2, maximize 34 to 19 and minimize 49 to 34, so the last two touch.
  const int size = caption.bottom - caption.top - 4;
  RECT button{caption.right - size - 2, caption.top + 2, caption.right - 2, caption.top + 2 + size};
  DrawFrameControl(dc, &button, DFC_CAPTION, DFCS_CAPTIONCLOSE);
  // Either style is enough for both buttons to be drawn.
  if (!(style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) return;
  OffsetRect(&button, -size - 2, 0);
  DrawFrameControl(dc, &button, DFC_CAPTION, (style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX);
  OffsetRect(&button, -size, 0);
  DrawFrameControl(dc, &button, DFC_CAPTION, DFCS_CAPTIONMIN);
}

void PaintCaption(HDC dc, HWND hwnd, RECT caption, DWORD style, bool active) {
  TRIVERTEX ends[2] = {};
  const COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  // Gradient vertices take 16-bit channels, so each 8-bit value moves to the high byte: 0xA6
  // becomes 0xA600.
  ends[0] = TRIVERTEX{caption.left, caption.top, static_cast<COLOR16>(GetRValue(from) << 8),
                      static_cast<COLOR16>(GetGValue(from) << 8), static_cast<COLOR16>(GetBValue(from) << 8), 0};
  ends[1] = TRIVERTEX{caption.right, caption.bottom, static_cast<COLOR16>(GetRValue(to) << 8),
                      static_cast<COLOR16>(GetGValue(to) << 8), static_cast<COLOR16>(GetBValue(to) << 8), 0};
  GRADIENT_RECT mesh{0, 1};
  GradientFill(dc, ends, 2, &mesh, 1, GRADIENT_FILL_RECT_H);

  const int length = GetWindowTextLengthW(hwnd);
  if (length > 0) {
    std::wstring title(static_cast<size_t>(length) + 1, L'\0');
    // Cut to the length actually copied, which may differ from the length asked for and drops the
    // terminator's slot.
    title.resize(static_cast<size_t>(GetWindowTextW(hwnd, title.data(), length + 1)));
    RECT text = caption;
    text.left += 4;
    // Three caption heights are kept free for the buttons: 57 for a height of 19, where the
    // buttons need 49.
    text.right -= (style & WS_SYSMENU) ? 3 * (caption.bottom - caption.top) : 4;
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The earlier font goes back before the DC is released.
    SelectObject(dc, oldFont);
  }
  PaintCaptionButtons(dc, caption, style);
}

}  // namespace

void PaintWindowFrame(HWND hwnd, bool active) {
  const DWORD style = StyleOf(hwnd);
  const DWORD exStyle = ExStyleOf(hwnd);
  const int outer = OuterFrameThickness(style, exStyle);
  const int caption = CaptionHeight(style, exStyle);
  // Frameless windows return before a DC is acquired.
  if (outer == 0 && caption == 0 && !(exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) return;
  RECT window{};
  GetWindowRect(hwnd, &window);
  const HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  // A window DC has its origin at the window's top left corner, so screen positions are reduced to
  // a size.
  RECT area{0, 0, window.right - window.left, window.bottom - window.top};
  if (outer > 0) PaintOuterFrame(dc, area, style, outer);
  InflateRect(&area, -outer, -outer);
  if (caption > 0) {
    PaintCaption(dc, hwnd, RECT{area.left, area.top, area.right, area.top + caption}, style, active);
    area.top += caption;
  }
  // BF_ADJUST shrinks the area by the edge just drawn, so a static edge lands inside a client
  // edge.
  if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &area, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  ReleaseDC(hwnd, dc);
}

}  // namespace qw::window
