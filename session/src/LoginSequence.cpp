#include "LoginSequence.h"

#include <cstring>
#include <string>

#include "ConfigSelvoINI.h"
#include "DevCtrlMgr.h"
#include "LogWriter.h"
#include "LoginInfo.h"
#include "MgrConfig.h"
#include "SvrConfig.h"
#include "SvrVersion.h"
#include "TextHelpers.h"
#include "TrakonDlg.h"
#include "UserPrivilegeManger.h"
#include "VekClientApp.h"
#include "vuzedar.h"
#include "wirox.h"
#include "WipeText.h"

namespace {

void Log(const wchar_t* text) { CLogWriter::GetInstance()->Log(2, L"%s", text); }

// Language text of a refused login, or 0 for a code that changes nothing.
int LoginFailureText(int code) {
  switch (code) {
    case 2: return 0;
    case 3:
    case 6: return 10118;
    case 4: return 10119;
    case 5: return 10122;
    case 8: return 10131;
    case 9: return 10132;
    case 10: return 50008;
    case 15: return 50013;
    default: return 10120;
  }
}

// The map library's pages go through the configured HTTP proxy.
void ApplyMapProxy() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  if (config->IsShowHttpProxySet() == 0 || config->GetHttpUseHttpProxy() == 0) return;
  MAP_SetProxyServer(config->IsUseHttps() != 0 ? 1 : 0, config->GetHttpProxyPort(), config->GetHttpProxyIP(), nullptr,
                     nullptr);
}

}  // namespace

CLoginSequence::CLoginSequence(ILoginView* view) : m_pView(view) {}

CLoginSequence::~CLoginSequence() = default;

void CALLBACK CLoginSequence::LoginMsgCB(int code, void* user) {
  if (user != nullptr) PostMessageW(static_cast<HWND>(user), WM_LOGIN_MSG, static_cast<WPARAM>(code), 0);
}

void CLoginSequence::OnLoginButton(const CString& server, uint16_t port, CString user, CString& password) {
  CVekClientApp::GetInstance()->SetTypedUserName(user);
  if (m_bLoggingIn) {
    StopLogin();
    m_pView->EnableLoginInput(true);
    WipeText(password);
    return;
  }
  user.Trim();
  if (user.IsEmpty()) {
    m_pView->ShowMessageTip(10108);
    WipeText(password);
    return;
  }
  // An empty address would reach the local machine and pin its certificate
  // under an address of nothing.
  CString serverAddress = server;
  if (serverAddress.Trim().IsEmpty()) {
    m_pView->ShowMessageTip(10109);
    WipeText(password);
    return;
  }
  StartLogin(server, port, user, password);
}

void CLoginSequence::StartLogin(const CString& server, uint16_t port, const CString& user, CString& password) {
  WIROX_RegLoginMsg(m_pView->GetLoginWnd(), LoginMsgCB);
  ApplyMapProxy();
  CStringA serverA = CStringWToA(server);
  CStringA userA = CStringWToA(user);
  CStringA passwordA = CStringWToA(password);
  WIROX_LoginDirSvr(serverA, port, "", userA, passwordA, 1);
  WipeText(passwordA);
  CLoginInfo::GetInstance()->SetPasswordCheck(password);
  WipeText(password);

  CConfigSelvoINI::GetInstance()->SetServerIP(server);
  CLoginInfo::GetInstance()->SetLogin(server, port, L"", user);
  m_strServer = server;
  m_strUser = user;
  m_usPort = port;
  m_bLoggingIn = true;
  m_pView->EnableLoginInput(false);
  m_nLoading = 0;
}

void CLoginSequence::StopLogin() {
  KillTimer(m_pView->GetLoginWnd(), TIMER_HAND_OVER);
  WIROX_RegLoginMsg(nullptr, nullptr);
  WIROX_LogoutDirSvr();
  if (m_nLoading != 0) m_Loader.StopDeviceLoad();
  m_nLoading = 0;
  m_bLoggingIn = false;
  CDevCtrlMgr::GetInstance()->DropPreparedLayout();
}

// A load may fail after the last stage armed the hand-over: the timer goes
// with the session, so the main window never opens on a logged-out one.
void CLoginSequence::Fail(int textId) {
  if (!m_bLoggingIn) return;
  KillTimer(m_pView->GetLoginWnd(), TIMER_HAND_OVER);
  WIROX_LogoutDirSvr();
  m_pView->ShowMessageTip(textId);
  m_pView->EnableLoginInput(true);
  m_pView->EnableLoginButton(true);
  m_bLoggingIn = false;
  CDevCtrlMgr::GetInstance()->DropPreparedLayout();
}

void CLoginSequence::OnLoginMsg(int code) {
  if (code == 0) {
    if (m_bLoggingIn) OnLoginAccepted();
    return;
  }
  const int text = LoginFailureText(code);
  if (text == 0) return;
  if (code == 3 && m_bLoggingIn) m_pView->FocusUserBox();
  Fail(text);
}

void CLoginSequence::OnLoginAccepted() {
  CLoginInfo::GetInstance()->SetUserId(WIROX_GetUserId());
  Log(L"GPS_LOGIN_SUC");
  m_pView->EnableLoginButton(false);
  CSvrVersion::Set(WIROX_GetSvrVersion());
  m_pView->RememberLogin(m_strServer, m_strUser);
  m_pView->SaveLoginRecord();

  CVekClientApp::GetInstance()->SetLoginUser(m_strUser, m_strServer);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetVekLoginName(m_strUser);
  config->SetDirSvr(m_strServer);
  config->SetAutoLogin(m_pView->IsAutoLoginChecked() ? 1 : 0);
  MakeUserDataFolder();
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->SetLoginServer(m_strServer, m_usPort);

  m_nLoading = 1;
  m_Loader.SetNotify(m_pView->GetLoginWnd(), WM_MSG_LOAD);
  m_Loader.StartAppInfoLoad();
}

void CLoginSequence::MakeUserDataFolder() {
  // User and server texts become one folder-name component each, so neither
  // can lead the folder elsewhere.
  m_strUserDataFolder = CMgrConfig::GetInstance()->GetAppDataFolder() + L"\\" +
                        CMgrConfig::ToFolderComponent(m_strUser) + L"_" + CMgrConfig::ToFolderComponent(m_strServer);
  CMgrConfig::CreateFolder(m_strUserDataFolder);
}

void CLoginSequence::OnLoadStage(int stage, LPARAM data) {
  if (!m_bLoggingIn) return;
  switch (stage) {
    case LOAD_FINISHED:
      Log(L"LOAD_FINISHED");
      OnLoginFinish();
      break;
    case LOAD_FAILED:
      Fail(10124);
      break;
    case LOAD_APP_INFO_SUC:
      Log(L"LOAD_APP_INFO_SUC");
      if (data > 0 && GetLocalClientVersion() < data) CVekClientApp::GetInstance()->SetUpgradeAvailable();
      m_Loader.StartUserInfo();
      break;
    case LOAD_USER_INFO_SUC:
      Log(L"LOAD_USER_INFO_SUC");
      m_Loader.StartDeviceLoad();
      break;
    case LOAD_DOWN_DEV_SUC:
      Log(L"LOAD_DOWN_DEV_SUC");
      CLogWriter::GetInstance()->Log(2, L"Info Finish time is %d", static_cast<int>(GetTickCount()));
      CDevCtrlMgr::GetInstance()->PrepareVehicleLayout();
      m_Loader.StartArmShieldLoad();
      if (!m_Loader.IsDevAttrLoadOpen()) m_Loader.StartDevAttrLoad();
      break;
    case LOAD_DOWN_ARMSHILED_SUC:
      Log(L"LOAD_DOWN_ARMSHILED_SUC");
      if (CSvrConfig::GetInstance()->TestBit(0) && CUserPrivilegeManger::GetInstance()->HasPrivilege(PRIV_MY_MAP)) {
        Log(L"StartMapTabLoad");
        m_Loader.StartMapTabLoad();
      } else {
        Log(L"PostMessage(WM_MSG_LOAD, LOAD_MAY_MAP_SUC)");
        PostMessageW(m_pView->GetLoginWnd(), WM_MSG_LOAD, LOAD_MAY_MAP_SUC, 0);
      }
      break;
    case LOAD_MAY_MAP_SUC:
      Log(L"LOAD_MAY_MAP_SUC");
      if (CSvrVersion::IsVersion2() && !m_Loader.IsDriveStatusLoadOpen()) m_Loader.StartDriveStatusLoad();
      if (m_Loader.StartStatusLoad() == 0) PostMessageW(m_pView->GetLoginWnd(), WM_MSG_LOAD, LOAD_FINISHED, 0);
      break;
    case LOAD_DOWN_STATUS_SUC:
      PostMessageW(m_pView->GetLoginWnd(), WM_MSG_LOAD, LOAD_FINISHED, 0);
      break;
    default:
      break;
  }
  CVekClientApp::GetInstance()->AddLoadStage(stage);
}

void CLoginSequence::OnLoginFinish() {
  CLogWriter::GetInstance()->Log(2, L"CDlgLogin::OnLoginFinish(%d)", m_nLoading);
  if (m_nLoading == 1) {
    SetTimer(m_pView->GetLoginWnd(), TIMER_HAND_OVER, HAND_OVER_ELAPSE_MS, nullptr);
    return;
  }
  CVekClientApp::GetInstance()->LoginSuc(0);
  m_pView->CloseWindow(IDCANCEL);
}

void CLoginSequence::OnHandOverTimer() {
  if (!m_bLoggingIn) {
    KillTimer(m_pView->GetLoginWnd(), TIMER_HAND_OVER);
    return;
  }
  if (CVekClientApp::GetInstance()->IsMainWndInitialised() == 0) return;
  KillTimer(m_pView->GetLoginWnd(), TIMER_HAND_OVER);
  Log(L"CDlgLogin::OnLoginSuc");
  m_pView->SaveLoginRecord();
  CVekClientApp::GetInstance()->LoginSuc(1);
  m_pView->CloseWindow(IDOK);
}

void CLoginSequence::CancelLogin() {
  if (m_bLoggingIn) StopLogin();
  m_pView->CloseWindow(IDCANCEL);
}

void CLoginSequence::OnDestroy() {
  WIROX_RegLoginMsg(nullptr, nullptr);
  m_Loader.StopDeviceLoad();
}
