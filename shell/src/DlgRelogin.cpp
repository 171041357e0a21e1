/*
 * Logs the user in again with the stored account and a password the caller must have put in
 * m_strPassword before the dialog opens. Results arrive on the library's thread and are posted to
 * OnLoginMsg. Success passes through two timed steps and ends with IDOK, while failure closes the
 * main window with the restart flag set. Cancelling closes the main window without that flag.
 */
#include "DlgRelogin.h"

#include "DlgPaneEvent.h"
#include "DrawHelpers.h"
#include "Language.h"
#include "LoginInfo.h"
#include "ProgramResources.h"
#include "TextHelpers.h"
#include "TrakonDlg.h"
#include "VekClientApp.h"
#include "WipeText.h"
#include "wirox.h"

namespace {

void AddReloginEvent(int textId) {
  _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
  // With no free row in the pool the event is dropped.
  if (row == nullptr) return;
  GetLocalTime(&row->Time);
  row->nType = CDlgRelogin::kEventKind;
  row->nAlarm = 0;
  row->strText = LangText(textId);
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  // A posted row belongs to the event pane. If there is no pane or the post fails, the row goes
  // back to the pool here.
  if (events == nullptr || !::PostMessageW(events->GetSafeHwnd(), WM_PANE_EVENT_ADD, reinterpret_cast<WPARAM>(row), 0)) {
    CDlgPaneEvent::EventPool().Release(row);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgRelogin, CDlgPopupText)
ON_BN_CLICKED(CDlgRelogin::IDC_SWITCH_USER, OnSwitchUser)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_RELOGIN_MSG, OnLoginMsg)
ON_MESSAGE(WM_RELOGIN_NOTIFY, OnNotify)
END_MESSAGE_MAP()

CDlgRelogin::CDlgRelogin(CWnd* pParent) : CDlgPopupText(IDD, pParent) { RegisterProgramResources(); }

void CDlgRelogin::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupText::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SWITCH_USER, m_btnSwitch);
  DDX_Control(pDX, IDCANCEL, m_btnExit);
}

BOOL CDlgRelogin::OnInitDialog() {
  CDlgPopupText::OnInitDialog();
  SetWindowTextW(LangText(32001));
  SetDlgItemTextW(IDC_STATUS, LangText(32002));
  m_btnSwitch.SetImages();
  m_btnExit.SetImages();
  m_btnSwitch.SetWindowTextW(LangText(32004));
  m_btnExit.SetWindowTextW(LangText(32003));
  CenterCtrlsAtBottom(m_hWnd, {&m_btnSwitch, &m_btnExit});
  // Registered before the login starts, so that an early result still finds its window.
  WIROX_RegLoginMsg(GetSafeHwnd(), LoginMsgCB);
  const CLoginInfo* login = CLoginInfo::GetInstance();
  CStringA password = CStringWToA(m_strPassword);
  WIROX_LoginDirSvr(CStringWToA(login->GetServerAddr()), login->GetServerPort(), "",
                    CStringWToA(login->GetUserName()), password, 1);
  // Both copies of the password are wiped once the call returns, so another login would need
  // m_strPassword filled again.
  WipeText(password);
  WipeText(m_strPassword);
  return TRUE;
}

// On the library's thread.
void CDlgRelogin::LoginMsgCB(int code, void* user) {
  ::PostMessageW(static_cast<HWND>(user), WM_RELOGIN_MSG, static_cast<WPARAM>(code), 0);
}

LRESULT CDlgRelogin::OnLoginMsg(WPARAM wParam, LPARAM) {
  // Code 0 is success; 1, 2 and 5 are ignored and leave the dialog waiting. Codes 3, 4 and 8
  // restart the client and log an event, and anything else restarts it without one.
  switch (static_cast<int>(wParam)) {
    case 0:
      SetDlgItemTextW(IDC_STATUS, LangText(10121));
      // When this timer fires, OnTimer posts NOTIFY_DONE. OnNotify then sets the end timer, so the
      // dialog closes after both delays have passed.
      SetTimer(kNotifyTimer, kNotifyDelayMs, nullptr);
      break;
    case 1:
    case 2:
    case 5:
      break;
    case 3:
    case 4:
    case 8:
      RestartClient(31055);
      break;
    default:
      RestartClient(0);
      break;
  }
  return 0;
}

LRESULT CDlgRelogin::OnNotify(WPARAM wParam, LPARAM) {
  switch (static_cast<int>(wParam)) {
    case NOTIFY_DONE:
      SetDlgItemTextW(IDC_STATUS, LangText(10121));
      SetTimer(kEndTimer, kEndDelayMs, nullptr);
      break;
    case NOTIFY_WAITING:
      SetDlgItemTextW(IDC_STATUS, LangText(10123));
      break;
    case NOTIFY_FAILED:
      SetDlgItemTextW(IDC_STATUS, LangText(10124));
      RestartClient(31056);
      break;
    default:
      break;
  }
  return 0;
}

void CDlgRelogin::OnTimer(UINT_PTR nIDEvent) {
  // Windows timers repeat, so each is killed on its first tick and its step runs just once.
  KillTimer(nIDEvent);
  if (nIDEvent == kNotifyTimer) PostMessage(WM_RELOGIN_NOTIFY, NOTIFY_DONE, 0);
  if (nIDEvent == kEndTimer) EndDialog(IDOK);
}

void CDlgRelogin::RestartClient(int eventTextId) {
  // The restart flag is set before the main window is asked to close, so it is already there when
  // the close is handled. The message is posted, which lets this dialog end first.
  CVekClientApp::GetInstance()->SetRestart(1);
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->PostMessage(WM_CLOSE);
  EndDialog(IDCANCEL);
  // Id 0 stands for no event, as when the user chooses to switch accounts.
  if (eventTextId != 0) AddReloginEvent(eventTextId);
}

void CDlgRelogin::OnSwitchUser() { RestartClient(0); }

// Closes the main window as RestartClient does, but leaves the restart flag alone and logs no
// event.
void CDlgRelogin::OnCancel() {
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->PostMessage(WM_CLOSE);
  EndDialog(IDCANCEL);
}

void CDlgRelogin::OnDestroy() {
  // Unregisters the callback before the window is gone, so later results aren't sent to its old
  // handle.
  WIROX_RegLoginMsg(nullptr, nullptr);
  CDlgPopupText::OnDestroy();
}
