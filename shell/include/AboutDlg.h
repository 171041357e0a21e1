// The about window: the program's version, the years line, an optional
// support link and the skin's about logo.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CImgBase;

class CAboutDlg : public CDlgPopupBase {
 public:
  enum { IDD = 486, IDC_VERSION = 1077, IDC_YEARS = 1078, IDC_TEXT = 1079, IDC_LINK = 1694 };
  enum { kRowHeight = 26, kButtonWidth = 70, kButtonHeight = 22, kLogoSide = 50 };

  explicit CAboutDlg(CWnd* pParent = nullptr);
  ~CAboutDlg() override;

  // The FileVersion of the program file's version resource; empty without one.
  static CString ReadFileVersion(const CString& path);
  static CString YearsLine(int currentYear);
  CImgBase* GetLogo() const { return m_pLogo; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void DrawClient(CDC* pDC) override;

  afx_msg void OnClickLink(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void LayOut();

  CCxTextButton m_btnOK;
  CImgBase* m_pLogo = nullptr;
};
