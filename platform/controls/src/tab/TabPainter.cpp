/*
 * Paints the control from a TabLook and the rectangles already laid out in its items. PaintTabs
 * fills the background, draws the display frame, then the unselected items and finally the
 * selected one. For each item ShownRect gives the drawn rectangle, DrawFrame the border and
 * DrawContent the icon and label, or a request to the parent when the tabs are owner-drawn.
 */
#include "TabPainter.h"

namespace qc {
namespace {

constexpr int kSelectedGrowth = 2;

// Grows the selected tab beyond its laid-out rectangle and by one pixel into the display frame: a
// top tab at (10, 2, 70, 22) is drawn at (8, 0, 72, 23). Buttons keep their size.
RECT ShownRect(const TabLook& look, int index) {
  RECT r = (*look.items)[static_cast<size_t>(index)].rect;
  if (index != look.selected || (look.style & TCS_BUTTONS)) return r;
  InflateRect(&r, kSelectedGrowth, 0);
  if (look.style & TCS_BOTTOM) {
    r.bottom += kSelectedGrowth;
    r.top -= 1;
  } else {
    r.top -= kSelectedGrowth;
    r.bottom += 1;
  }
  return r;
}

void DrawFrame(HDC dc, const TabLook& look, int index, const RECT& r) {
  const bool selected = index == look.selected;
  RECT edge = r;
  if (look.style & TCS_BUTTONS) {
    if (selected) {
      DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    } else if (!(look.style & TCS_FLATBUTTONS)) {
      DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    }
    return;
  }
  // The side facing the display area gets no edge, so the tab looks joined to it.
  const UINT sides = BF_LEFT | BF_RIGHT | ((look.style & TCS_BOTTOM) ? BF_BOTTOM : BF_TOP);
  DrawEdge(dc, &edge, EDGE_RAISED, sides | BF_SOFT);
}

void DrawContent(HWND hwnd, HDC dc, const TabLook& look, int index, RECT r) {
  const TabItem& item = (*look.items)[static_cast<size_t>(index)];
  const bool selected = index == look.selected;
  if (look.style & TCS_OWNERDRAWFIXED) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_TAB;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    draw.itemID = static_cast<UINT>(index);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = selected ? ODS_SELECTED : 0u;
    draw.hwndItem = hwnd;
    draw.hDC = dc;
    draw.rcItem = r;
    InflateRect(&draw.rcItem, -2, -2);
    draw.itemData = static_cast<ULONG_PTR>(item.param);
    // Sent synchronously, so the parent draws with this dc, and with the font selected in it,
    // before painting goes on.
    SendMessageW(GetParent(hwnd), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    return;
  }
  InflateRect(&r, -2, -2);
  // Shifts the content of a pressed button by a pixel to match its sunken edge.
  if (selected && (look.style & TCS_BUTTONS)) OffsetRect(&r, 1, 1);
  int iconWidth = 0, iconHeight = 0;
  if (look.images && item.image >= 0 && ImageList_GetIconSize(look.images, &iconWidth, &iconHeight)) {
    const int y = r.top + (r.bottom - r.top - iconHeight) / 2;
    ImageList_Draw(look.images, item.image, dc, r.left + 4, y, ILD_TRANSPARENT);
    r.left += 4 + iconWidth;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, item.text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  if (selected && look.focused) {
    // Starts from the laid-out rectangle, not the enlarged one, so the focus mark stays within the
    // tab's normal bounds.
    RECT focus = (*look.items)[static_cast<size_t>(index)].rect;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace

void PaintTabs(HWND hwnd, HDC dc, const TabLook& look) {
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  if (!(look.style & TCS_BUTTONS)) {
    RECT frame = look.display;
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  const int count = static_cast<int>(look.items->size());
  for (int i = 0; i < count; ++i) {
    // Left for last because its enlarged rectangle overlaps its neighbours, which would otherwise
    // paint over it.
    if (i == look.selected) continue;
    const RECT r = ShownRect(look, i);
    DrawFrame(dc, look, i, r);
    DrawContent(hwnd, dc, look, i, r);
  }
  if (look.selected < 0 || look.selected >= count) return;
  const RECT r = ShownRect(look, look.selected);
  if (!(look.style & TCS_BUTTONS)) {
    // The selected tab opens into the display area.
    RECT join{r.left + 1, r.bottom - 1, r.right - 1, r.bottom + 1};
    if (look.style & TCS_BOTTOM) join = RECT{r.left + 1, r.top - 1, r.right - 1, r.top + 1};
    FillRect(dc, &join, GetSysColorBrush(COLOR_3DFACE));
  }
  DrawFrame(dc, look, look.selected, r);
  DrawContent(hwnd, dc, look, look.selected, r);
}

}  // namespace qc
