#include "ComboBox.h"

#include "OwnerDrawRows.h"

#include "ListBox.h"

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(L"COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  const int length = GetLBTextLen(nIndex);
  if (length == CB_ERR) {
    rString.Empty();
    return;
  }
  GetLBText(nIndex, rString.GetBuffer(length + 1));
  rString.ReleaseBuffer();
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // A list box object that took over the drop-down list draws its rows.
  if (!(lpDrawItemStruct->itemState & ODS_COMBOBOXEDIT)) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (GetComboBoxInfo(&info)) {
      if (auto* list = dynamic_cast<CListBox*>(CWnd::FromHandlePermanent(info.hwndList))) {
        list->DrawItem(lpDrawItemStruct);
        return;
      }
    }
  }
  if ((int)lpDrawItemStruct->itemID < 0 || !(GetStyle() & CBS_HASSTRINGS)) return;
  CString text;
  GetLBText((int)lpDrawItemStruct->itemID, text);
  qm::DrawTextRow(*lpDrawItemStruct, text);
}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }

void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto answer = qm::AnswerOwnerDraw(*this, message, lParam);
  if (!answer) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  if (pResult) *pResult = *answer;
  return TRUE;
}
