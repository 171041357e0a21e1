// The hot-key window: turns the snapshot key on or off and sets its
// combination; the choice is applied at once and saved in config.ini.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

class CDlgHotkeySet : public CDialog {
 public:
  enum { IDD = 405 };
  enum { IDC_CHECK_ACTIVE = 1410, IDC_TEXT = 1252, IDC_HOTKEY = 1542, IDC_BTN_APPLY = 1609 };

  explicit CDlgHotkeySet(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Enter applies and saves; the window stays open.
  void OnOK() override;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnCheckActive();
  afx_msg void OnBtnApply();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyAndSave();

  CButton m_chkActive;
  CHotKeyCtrl m_hotKey;
  CBrush m_brushWhite;
};
