// The other-settings pop-up: large picture buttons leading to the alarm shield
// settings, the system settings, the recording library's record settings and
// the web client. The main window keeps one, hidden until the top bar shows it.
#pragma once

#include "CxButton.h"
#include "DlgPopupText.h"
#include "TipSmart.h"

class CDlgOtherSet : public CDlgPopupText {
 public:
  enum { IDD = 282 };
  enum {
    IDC_ALARM_LINKAGE = 1004,
    IDC_ALARM_SHIELD = 1007,
    IDC_SYSTEM = 1347,
    IDC_RECORD = 1005,
    IDC_WEB_CLIENT = 1009,
    IDC_FENCE = 1008,
  };

  explicit CDlgOtherSet(CWnd* pParent = nullptr);

  // Disables the buttons whose rights the user lacks.
  void ApplyPrivileges();

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  void OnOK() override {}

  afx_msg void OnAlarmLinkage();
  afx_msg void OnAlarmShield();
  afx_msg void OnSystem();
  afx_msg void OnRecord();
  afx_msg void OnWebClient();
  afx_msg void OnFence();
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  void SetPictures();
  void SetTexts();

  enum { kButtonCount = 6 };
  CCxButton m_buttons[kButtonCount];
  CTipSmart m_tip;
};
