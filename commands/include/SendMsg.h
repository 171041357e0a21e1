// Carries one text from a window to the devices of its device list and turns
// every reply into one line of the window's record pane. One subclass per
// message type; the window only knows the type.
#pragma once

#include <afx.h>
#include <windows.h>

class CListCtrl;

class CSendMsg {
 public:
  enum { MSG_TTS_TEXT = 1, MSG_CMD_TEXT = 16, MSG_SMS = 256, MSG_TRANSPARENT_SERIAL = 4096 };

  // A new sender for the message type, or null for an unknown type.
  static CSendMsg* Create(int type);

  CSendMsg();
  virtual ~CSendMsg();
  CSendMsg(const CSendMsg&) = delete;
  CSendMsg& operator=(const CSendMsg&) = delete;

  virtual void SetNotify(HWND hWnd, UINT message);
  // The record line of the reply whose message handle is `message`; empty when
  // nothing is to be recorded. Frees the message.
  virtual CString GetResultText(WPARAM wParam, LPARAM message);
  virtual void SetText(const wchar_t* text);
  virtual void Send(CListCtrl* devices);
  virtual void ReleaseHandle();

  void* GetRequestHandle() const { return m_hRequest; }

 protected:
  // The reply callback of every send: posts the message handle to the notify
  // window, or frees it when the sender is gone or the post fails.
  static void OnMCMsgCB(void* message, void* user);

  HWND m_hNotifyWnd = nullptr;
  UINT m_uNotifyMsg = 0;
  CString m_strText;
  void* m_hRequest = nullptr;
};
