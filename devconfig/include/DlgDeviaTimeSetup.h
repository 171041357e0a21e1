// Sends a deviation time, in minutes, to a device as transparent data and
// shows the device's answer.
#pragma once

#include <string>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgDeviaTimeSetup : public CDlgPopupBase {
 public:
  enum { IDD = 416, IDC_TIME = 1000, IDC_SEND = 1199, IDC_CANCEL = 1554 };
  enum { WM_DEVIA_TIME_REPLY = 2025 };
  enum { kPortKind = 1, kMinMinutes = 1, kMaxMinutes = 60 };
  explicit CDlgDeviaTimeSetup(CWnd* pParent = nullptr);
  ~CDlgDeviaTimeSetup() override;

  void SetDevIdno(const char* idno);
  void SetTimeText(const CString& text) { m_strTime = text; }
  // The bytes sent for the edit's text; empty when the time is refused.
  static std::string BuildData(const CString& text);

  afx_msg void OnSend();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnCancelButton();
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void OnReplyCB(void* message, void* user);
  void ReleaseRequest();

  char m_szDevIdno[260] = {};
  CString m_strTime = L"10";
  HWND m_hNotify = nullptr;
  void* m_hRequest = nullptr;
  CCxTextButton m_btnSend;
  CCxTextButton m_btnCancel;
};
