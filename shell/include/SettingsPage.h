// A page of the system settings: a white child dialog whose static and
// read-only controls draw transparently on white.
#pragma once

#include <afxwin.h>

class CSettingsPage : public CDialog {
 public:
  CSettingsPage(UINT nIDTemplate, CWnd* pParent);

 protected:
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CBrush m_brWhite;
};
