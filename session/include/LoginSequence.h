// The spine of a login: starts it at the directory server, turns the server's
// answer into a message or the start of loading, walks the load stages one by
// one and hands over to the application. The login window owns one, feeds it
// its button presses, WM_LOGIN_MSG, WM_MSG_LOAD and timer 103, and carries
// out what it asks through ILoginView. Everything runs on the login thread.
#pragma once

#include <windows.h>
#include <atlstr.h>

#include <cstdint>

#include "LoadThread.h"

constexpr UINT WM_LOGIN_MSG = 5120;
constexpr UINT_PTR TIMER_HAND_OVER = 103;
constexpr UINT HAND_OVER_ELAPSE_MS = 1000;

// What the login window does for the sequence.
class ILoginView {
 public:
  virtual ~ILoginView() = default;
  virtual HWND GetLoginWnd() = 0;
  // The message tip with one OK button and an empty title.
  virtual void ShowMessageTip(int textId) = 0;
  // Settings button, user, password and port boxes; the login button shows
  // 10103 when enabled and its cancel text 10003 when not.
  virtual void EnableLoginInput(bool enable) = 0;
  virtual void EnableLoginButton(bool enable) = 0;
  virtual void FocusUserBox() = 0;
  virtual bool IsAutoLoginChecked() = 0;
  // The accepted server and user go to the top of the remembered lists.
  virtual void RememberLogin(const CString& server, const CString& user) = 0;
  virtual void SaveLoginRecord() = 0;
  virtual void CloseWindow(int result) = 0;
};

class CLoginSequence {
 public:
  explicit CLoginSequence(ILoginView* view);
  ~CLoginSequence();
  CLoginSequence(const CLoginSequence&) = delete;
  CLoginSequence& operator=(const CLoginSequence&) = delete;

  // The login button (and Enter): starts a login, or cancels the one under
  // way. The password is handed to the library and then wiped.
  void OnLoginButton(const CString& server, uint16_t port, CString user, CString& password);
  void OnLoginMsg(int code);
  void OnLoadStage(int stage, LPARAM data);
  void OnHandOverTimer();
  // Close and exit buttons.
  void CancelLogin();
  // The window is going: the login callback is detached and the device list
  // stopped.
  void OnDestroy();

  bool IsLoggingIn() const { return m_bLoggingIn; }
  bool IsLoading() const { return m_nLoading != 0; }
  CString GetUserDataFolder() const { return m_strUserDataFolder; }
  CLoadThread& GetLoader() { return m_Loader; }

  // The library's login callback: posts WM_LOGIN_MSG to the window in `user`.
  static void CALLBACK LoginMsgCB(int code, void* user);

 private:
  void StartLogin(const CString& server, uint16_t port, const CString& user, CString& password);
  void StopLogin();
  void Fail(int textId);
  void OnLoginAccepted();
  void OnLoginFinish();
  void MakeUserDataFolder();

  ILoginView* m_pView;
  CString m_strServer;
  CString m_strUser;
  uint16_t m_usPort = 0;
  bool m_bLoggingIn = false;
  int m_nLoading = 0;
  CString m_strUserDataFolder;
  CLoadThread m_Loader;
};
