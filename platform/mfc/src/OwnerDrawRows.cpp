/*
 * Paints one owner-drawn row, background first and then the text in transparent mode, and restores
 * the text colour and background mode because the device context belongs to the caller.
 */
#include "OwnerDrawRows.h"

namespace qm {

void DrawTextRow(const DRAWITEMSTRUCT& item, const CString& text) {
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  RECT rect = item.rcItem;
  FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  rect.left += 2;
  DrawTextW(dc, text, text.GetLength(), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

}  // namespace qm
