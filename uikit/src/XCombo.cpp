#include "XCombo.h"

#include "XListMessages.h"

IMPLEMENT_DYNAMIC(CXCombo, CAdvComboBox)

BEGIN_MESSAGE_MAP(CXCombo, CAdvComboBox)
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CXCombo::Report(UINT message) {
  if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->SendMessage(message, 0, 0);
}

void CXCombo::OnComboCancel() { Report(WM_XCOMBOLIST_VK_ESCAPE); }

void CXCombo::OnComboComplete() { Report(WM_XCOMBOLIST_COMPLETE); }

void CXCombo::OnKillFocus(CWnd* newWnd) {
  CAdvComboBox::OnKillFocus(newWnd);
  OnComboCancel();
  if (!IsDropWindow(CWnd::SafeHwndOf(newWnd))) Report(WM_XCOMBOLIST_COMPLETE);
}
