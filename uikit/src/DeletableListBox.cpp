#include "DeletableListBox.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDeletableListBox, CListBox)

BEGIN_MESSAGE_MAP(CDeletableListBox, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace {

COLORREF Shift(COLORREF color, int delta) {
  const auto channel = [delta](int value) { return std::clamp(value + delta, 0, 255); };
  return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

}  // namespace

void CDeletableListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  ModifyStyle(0, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
}

void CDeletableListBox::SetNotify(HWND hWnd) {
  m_hNotify = hWnd;
  m_nNotifyMsg = WM_LIST_DELETE_ITEM;
}

LRESULT CDeletableListBox::Notify(int index) {
  return m_hNotify ? ::SendMessageW(m_hNotify, m_nNotifyMsg, static_cast<WPARAM>(index), 0) : 0;
}

CRect CDeletableListBox::MarkRect(const CRect& item) {
  return CRect(item.right - item.Height(), item.top, item.right, item.bottom);
}

BOOL CDeletableListBox::HitDeleteMark(CPoint point, int* index) {
  BOOL outside = TRUE;
  const int item = static_cast<int>(ItemFromPoint(point, outside));
  if (outside || item < 0 || item >= GetCount()) return FALSE;
  CRect rect;
  GetItemRect(item, &rect);
  if (!MarkRect(rect).PtInRect(point)) return FALSE;
  if (index) *index = item;
  return TRUE;
}

void CDeletableListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  const int index = static_cast<int>(lpDrawItemStruct->itemID);
  if (index < 0 || index >= GetCount()) return;
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  const CRect item(lpDrawItemStruct->rcItem);
  const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&item, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  CString text;
  GetText(index, text);
  if (!text.IsEmpty()) {
    CRect textRect = item;
    textRect.DeflateRect(5, 2);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER);
  }
  if (!selected) return;
  CRect mark = MarkRect(item);
  mark.DeflateRect(3, 3);
  COLORREF color = GetSysColor(COLOR_HIGHLIGHTTEXT);
  if (m_nMarkState == kMarkHover) color = Shift(GetSysColor(COLOR_HIGHLIGHT), 64);
  if (m_nMarkState == kMarkPressed) color = Shift(GetSysColor(COLOR_HIGHLIGHT), -64);
  CPen pen(PS_SOLID, 2, color);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(mark.left, mark.top);
  dc->LineTo(mark.right, mark.bottom);
  dc->MoveTo(mark.right, mark.top);
  dc->LineTo(mark.left, mark.bottom);
  dc->SelectObject(old);
}

void CDeletableListBox::SetMarkState(int state, int index) {
  if (state == m_nMarkState) return;
  m_nMarkState = state;
  CRect rect;
  if (index >= 0 && GetItemRect(index, &rect) != LB_ERR) {
    CRect mark = MarkRect(rect);
    InvalidateRect(&mark, FALSE);
  } else {
    Invalidate(FALSE);
  }
}

void CDeletableListBox::OnLButtonDown(UINT nFlags, CPoint point) {
  int index = -1;
  const BOOL hit = HitDeleteMark(point, &index);
  SetMarkState(hit ? kMarkPressed : kMarkNormal, index);
  CListBox::OnLButtonDown(nFlags, point);
}

void CDeletableListBox::OnMouseMove(UINT nFlags, CPoint point) {
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
  TrackMouseEvent(&track);
  int index = -1;
  const BOOL hit = HitDeleteMark(point, &index);
  SetMarkState(!hit ? kMarkNormal : ((nFlags & MK_LBUTTON) ? kMarkPressed : kMarkHover), index);
  CListBox::OnMouseMove(nFlags, point);
}

void CDeletableListBox::OnLButtonUp(UINT nFlags, CPoint point) {
  int index = -1;
  const BOOL hit = HitDeleteMark(point, &index);
  if (hit && index == GetCurSel() && (!m_hNotify || Notify(index) == 0)) DeleteString(static_cast<UINT>(index));
  SetMarkState(hit ? kMarkHover : kMarkNormal, index);
  CListBox::OnLButtonUp(nFlags, point);
}

void CDeletableListBox::OnMouseLeave() {
  if (m_nMarkState != kMarkNormal) {
    m_nMarkState = kMarkNormal;
    Invalidate();
  }
  CListBox::OnMouseLeave();
}
