#include "CommonDialog.h"

#include "WinThread.h"

CCommonDialog::CCommonDialog(CWnd* parentWnd) { m_pParentWnd = parentWnd; }

HWND CCommonDialog::OwnerWindow() const {
  HWND parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : CWnd::SafeHwndOf(AfxGetMainWnd());
  return parent ? ::GetAncestor(parent, GA_ROOT) : nullptr;
}
