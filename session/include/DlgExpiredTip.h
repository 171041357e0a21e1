// CDlgExpiredTip: a modal notice with a ten-second countdown that takes its
// default answer by itself: the server ended the session (mode 3), the
// operator was inactive too long (mode 4), or a request the operator may
// accept (mode 2). Its owner runs it on the stack.
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

// Posted to the main window when a request is accepted: wParam = the caller's value.
#define WM_EXPIRED_TIP_ACCEPT 5126

class CDlgExpiredTip : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgExpiredTip)
 public:
  enum { IDD = 160 };
  enum { MODE_REQUEST = 2, MODE_SESSION_ENDED = 3, MODE_INACTIVE = 4 };
  enum { TIMER_TICK = 4095, TIMER_EXPIRED = 255 };

  explicit CDlgExpiredTip(CWnd* pParent = nullptr);

  void SetMode(int mode);
  void SetReason(int reason) { m_nReason = reason; }
  void SetValue(int value) { m_nValue = value; }
  void SetText(const CString& text) { m_strText = text; }
  // Shown before the text in a request.
  void SetText2(const CString& text) { m_strText2 = text; }
  int GetSeconds() const { return m_nSeconds; }
  // Language text of the message of a session ended for `reason`.
  static int SessionEndedText(int reason);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override {}
  // Closing every dialog of the client; tests watch it instead.
  virtual void CloseClientDialogs();

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void SetTexts();
  void UpdateCountdown();
  void StopTimers();

  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  int m_nSeconds = 10;
  int m_nMode = MODE_REQUEST;
  int m_nValue = 0;
  CString m_strText;
  CString m_strText2;
  int m_nReason = 0;
};

// Builds the notice, sets mode, reason, value and texts and runs it modally.
INT_PTR ShowExpiredTip(int mode, int reason, int value, const CString& text, const CString& text2 = CString());
