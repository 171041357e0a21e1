// CDlgDBPicDesc: edits the description of a filed picture and hands it to
// its parent (WM_SNAPSHOT_DESC_CHANGED) on OK.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgDBPicDesc : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgDBPicDesc)
 public:
  enum { IDD = 476 };
  enum : UINT { IDC_DESC = 1642, IDC_COUNTER = 1643, IDC_OK = 1644, IDC_CANCEL = 1645 };
  static constexpr int kMaxChars = 1024;

  CDlgDBPicDesc(const CString& description, CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnChangeDescription();
  afx_msg void OnBtnOk();
  afx_msg void OnBtnCancel();
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strDescription;
  CWnd* m_pNotify;
  CCxTextButton m_btnOk;
  CCxTextButton m_btnCancel;
};
