#include "MyEditBrowseCtrl.h"

#include <afxdlgs.h>

IMPLEMENT_DYNAMIC(CMyEditBrowseCtrl, CMFCEditBrowseCtrl)

void CMyEditBrowseCtrl::OnBrowse() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, m_strFileFilter,
                     nullptr, 0, TRUE);
  if (!m_strTitle.IsEmpty()) dialog.m_ofn.lpstrTitle = m_strTitle.GetString();
  if (dialog.DoModal() != IDOK) return;
  SetWindowText(dialog.GetPathName());
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_BROWSE_DONE, 0, 0);
}

BOOL CMyEditBrowseCtrl::OnIllegalFileName(CString&) { return FALSE; }
