// Logs in to the directory server again after the connection was lost; a
// refused or failed login restarts the client.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupText.h"

#define WM_RELOGIN_MSG 5120
#define WM_RELOGIN_NOTIFY 5121

class CDlgRelogin : public CDlgPopupText {
 public:
  enum { IDD = 192, IDC_STATUS = 1002, IDC_SWITCH_USER = 1213 };
  enum { kEndTimer = 1, kEndDelayMs = 100, kNotifyTimer = 2, kNotifyDelayMs = 1000, kEventKind = 101 };
  enum { NOTIFY_DONE = 0, NOTIFY_WAITING = 1, NOTIFY_FAILED = 2 };

  explicit CDlgRelogin(CWnd* pParent = nullptr);

  // The password of the lost session; the dialog keeps it only until the
  // login is sent.
  void SetPassword(const CString& password) { m_strPassword = password; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSwitchUser();
  afx_msg LRESULT OnLoginMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void LoginMsgCB(int code, void* user);
  // Restart flag, main window closed, this window ended; with an event text
  // the system-event list gets a row.
  void RestartClient(int eventTextId);

  CString m_strPassword;
  CCxTextButton m_btnSwitch;
  CCxTextButton m_btnExit;
};
