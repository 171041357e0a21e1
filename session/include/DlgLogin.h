// CDlgLogin: the login window, the first window the operator sees. The
// application's login thread constructs it, hands it the thread's start event
// and runs it modally; the window signals the event once it is up, logs in,
// shows the load stages and hands over to the application (IDOK), or ends
// with IDCANCEL.
#pragma once

#include <afxwin.h>

#include <cstdint>

#include "CxButton.h"
#include "CxTextButton.h"
#include "DeletableListBox.h"
#include "LoginSequence.h"
#include "MRUComboBox.h"
#include "SkinPngDlg.h"

struct LoginRecord;

class CDlgLogin : public CSkinPngDlg, private ILoginView {
  DECLARE_DYNAMIC(CDlgLogin)
 public:
  enum { IDD = 142 };
  enum { TIMER_AUTO_LOGIN = 102, TIMER_LOAD_PROGRESS = 104 };

  explicit CDlgLogin(CWnd* pParent = nullptr);
  ~CDlgLogin() override;

  // The login thread's start event (manual reset), set at the end of start-up.
  void SetStartEvent(HANDLE hEvent) { m_hStartEvent = hEvent; }

  // Remembered logins: the first valid entry of `user`, its password and server; -1 for none.
  int FindRememberedUser(const CString& user, CString* password = nullptr, CString* server = nullptr);
  int CountRememberedServer(const CString& server);
  void RemoveRememberedEntry(const CString& user, const CString& server);
  void SaveLoginRecord() override;

  CLoginSequence& GetSequence() { return m_sequence; }
  // The text of the load-progress line and its step (0 idle, 1 connecting, up to kProgressSteps).
  CString GetProgressText() const { return m_strProgress; }
  int GetProgressStep() const { return m_nProgressStep; }
  // The tip type of the titled error box that tells why a login failed.
  enum { kErrorTip = -1 };
  static constexpr int kProgressSteps = 8;

  void DrawClient(CDC* pDC) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Escape: also logs a login that is under way out.
  void OnCancel() override;
  // The message tip; tests answer it without a window.
  // `type` as ShowMsgTip takes it, or kErrorTip.
  virtual int ShowTip(const CString& text, int type);
  // The login settings window with the server text; IDOK when it was accepted.
  virtual INT_PTR RunLoginSettings(CString& server);

  afx_msg void OnBnClickedLogin();
  afx_msg void OnBnClickedClose();
  afx_msg void OnBnClickedMinimize();
  afx_msg void OnBnClickedSettings();
  afx_msg void OnBnClickedAutoLogin();
  afx_msg void OnSelchangeUser();
  afx_msg LRESULT OnDeleteUser(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoginMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoadStage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // ILoginView
  HWND GetLoginWnd() override { return m_hWnd; }
  void ShowMessageTip(int textId) override;
  void EnableLoginInput(bool enable) override;
  void EnableLoginButton(bool enable) override;
  void FocusUserBox() override;
  bool IsAutoLoginChecked() override;
  void RememberLogin(const CString& server, const CString& user) override;
  void CloseWindow(int result) override;

  void SetWindowTexts();
  void SetupButtons();
  void SetupLists();
  void SetupList(CMRUComboBox& box, const wchar_t* section);
  void SealPlainRecords();
  void ChooseFocus();
  void TakeOverUserList();
  void ApplySavePasswordOption();
  void ShowFullScreen();
  void SetRememberPasswordForAuto(bool autoLogin);
  void SelectServerStartingWith(const CString& server);
  bool ReadRemembered(int index, LoginRecord& record);
  void RemoveRemembered(int index);
  void ForgetServerIfLast(const CString& server);
  void SetProgress(int step);
  void UpdateProgressFromState(int stage);
  void RefreshVehicleCount();
  void InvalidateProgress();
  CString Text(int id);
  COLORREF LabelColor();

  HANDLE m_hStartEvent = nullptr;
  CLoginSequence m_sequence{this};

  CString m_strServer;
  CString m_strUser;
  CString m_strPassword;
  CString m_strPort;
  uint16_t m_usPort = 0;

  CButton m_chkRememberPassword;
  CButton m_chkAutoLogin;
  CCxTextButton m_btnLogin;
  CCxTextButton m_btnExit;
  CCxButton m_btnSettings;
  CCxButton m_btnMinimize;
  CCxButton m_btnClose;
  CMRUComboBox m_comboUser;
  CMRUComboBox m_comboServer;
  CMRUComboBox m_comboRemembered;
  CDeletableListBox m_listUser;
  CImgBase* m_pBkImg = nullptr;
  CFont m_fontBold;
  HBRUSH m_hNullBrush = nullptr;

  CPoint m_ptLayoutOffset{0, 0};  // where the full-screen layout moved the controls
  int m_nProgressStep = 0;
  CString m_strProgress;
};
