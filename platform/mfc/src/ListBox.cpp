#include "ListBox.h"

#include "OwnerDrawRows.h"

#include "DC.h"

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(L"LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const {
  const int length = GetTextLen(nIndex);
  if (length == LB_ERR) {
    rString.Empty();
    return;
  }
  GetText(nIndex, rString.GetBuffer(length + 1));
  rString.ReleaseBuffer();
}

int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem) {
  if (bSelect) return (int)SendMessage(LB_SELITEMRANGEEX, nFirstItem, nLastItem);
  return (int)SendMessage(LB_SELITEMRANGEEX, nLastItem, nFirstItem);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  const DWORD answer = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  bOutside = HIWORD(answer) != 0;
  return LOWORD(answer);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if ((int)lpDrawItemStruct->itemID < 0 || !(GetStyle() & LBS_HASSTRINGS)) return;
  CString text;
  GetText((int)lpDrawItemStruct->itemID, text);
  qm::DrawTextRow(*lpDrawItemStruct, text);
}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }

void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto answer = qm::AnswerOwnerDraw(*this, message, lParam);
  if (!answer) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  if (pResult) *pResult = *answer;
  return TRUE;
}
