/*
 * Carries the client from start to exit as an MFC application. InitInstance starts the system
 * services and libraries, runs the login and, if that succeeds, the main window as a modal dialog;
 * ShutDown then takes the libraries down, and ExitInstance releases what is left and may start the
 * program anew. LoginSuc completes the set-up that depends on the logged-in account. Names, folder
 * and application info are shared under m_Lock, while simple flags are atomics.
 * PreTranslateMessage sees queued messages before the dialogs do and filters the keys.
 */
#include "VekClientApp.h"

#include <afxdisp.h>
#include <afxole.h>
#include <gdiplus.h>
#include <winsock2.h>

#include <cstring>

#include "AlarmTypeMaps.h"
#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "CoordConverterLib.h"
#include "DlgAlarmDeal.h"
#include "DlgWaiting.h"
#include "FileGPS.h"
#include "HotKeyList.h"
#include "LangMgr.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogUtility.h"
#include "LogWriter.h"
#include "LoginInfo.h"
#include "MgrConfig.h"
#include "PluginDeviceConfigMgr.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "UpgradeManifest.h"
#include "framix.h"
#include "jobhive.h"
#include "pictor.h"
#include "strell.h"
#include "tapeli.h"
#include "vuzedar.h"
#include "wirox.h"

namespace {

const wchar_t kAppName[] = L"lumbo";
// Names the process to other programs; a second instance is not refused.
const wchar_t kMutexName[] = L"5c2e9a71_b04d_4f3a_8e16_a9d37c05b2e8_GPS";

// The text goes through "%s", so a percent sign in it is not read as a format.
void Log(int level, const wchar_t* text) { CLogWriter::GetInstance()->Log(level, L"%s", text); }

// The zeroed buffer makes a failed query come back as an empty string.
CString ModulePath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// user32 of older systems has no DPI call; the program then runs unaware.
void MakeDpiAware() {
  using SetDpiAware = BOOL(WINAPI*)();
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  FARPROC proc = user32 != nullptr ? GetProcAddress(user32, "SetProcessDPIAware") : nullptr;
  if (proc != nullptr) reinterpret_cast<SetDpiAware>(reinterpret_cast<void (*)()>(proc))();
}

// The system's own windows (the folder browser) speak the client's language.
void SetSystemWindowsLanguage(const CString& language) {
  // The comparison ignores case, and every language other than this one gets English system
  // windows.
  const bool chinese = language.CompareNoCase(L"chinese") == 0;
  ::SetThreadUILanguage(chinese ? MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)
                                : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
}

}  // namespace

// MFC needs the application object before its WinMain runs, so the first call, which constructs
// it, has to come earlier than that.
CVekClientApp* CVekClientApp::GetInstance() {
  static CVekClientApp instance;
  return &instance;
}

CVekClientApp::CVekClientApp() : CWinApp(kAppName), m_pUpgrade(std::make_unique<CUpgradeManifest>()) {
  memset(&m_AppInfo, 0, sizeof(m_AppInfo));
  // Idle time is measured from the start of the program until the first input arrives.
  m_dwLastInputTick.store(GetTickCount());
  CLogWriter::GetInstance()->SetLogName(kAppName);
  // The tip code receives the addresses of these two members, not their values, so they must stay
  // alive while it can use them.
  SetMsgTipKeyGates(&m_nAllowEnter, &m_nAllowEsc);
}

// Withdraws the two addresses before the members behind them are destroyed.
CVekClientApp::~CVekClientApp() { SetMsgTipKeyGates(nullptr, nullptr); }

// The last number in the log tells how far the start-up came.
void CVekClientApp::LogStep(int step) { CLogWriter::GetInstance()->Log(1, L"CVekClientApp::InitInstance()  %d", step); }

BOOL CVekClientApp::InitInstance() {
  CLogWriter::GetInstance()->Log(2, L"CVekClientApp::InitInstance()");
  // Dialogs that hold a rich edit control cannot be created until its library is loaded.
  AfxInitRichEdit();
  LogStep(0);
  AfxOleInit();
  LogStep(1);
  AfxEnableControlContainer();
  // DPI awareness has to be settled before the program creates its dialogs, since Windows fixes it
  // early in the process.
  MakeDpiAware();
  LogStep(2);
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  Gdiplus::GdiplusStartupInput gdiplus;
  // The token is kept for the matching shutdown in ExitInstance.
  Gdiplus::GdiplusStartup(&m_ulGdiplusToken, &gdiplus, nullptr);
  LogStep(3);
  // The manifest is read first because the client version reported on the next line comes from its
  // product section.
  m_pUpgrade->Read(GetModuleFolder());
  SetLocalClientVersion(m_pUpgrade->GetVersion());
  m_hMutex = CreateMutexW(nullptr, FALSE, kMutexName);
  SetRegistryKey(kAppName);
  CLogWriter::GetInstance()->SetLogName(kAppName);
  StartLibraries();
  InitAlarmTypeMaps();
  CDlgAlarmDeal::SetAlarmTypeMaps(&g_mapAlarmTypeToBit, &g_mapAlarmBitToType);
  // A failed or cancelled login skips the main window but still passes through ShutDown, as the
  // libraries are already running.
  if (CLoginThread::Start(m_pfnLoginRunner)) RunMainWindow();
  ShutDown();
  // FALSE makes MFC skip its own message loop and go straight to ExitInstance; the main window's
  // modal loop has already done that work.
  return FALSE;
}

void CVekClientApp::StartLibraries() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  LogStep(4);
  CMgrConfig::GetInstance()->InitFolders(0);
  CDlgWaiting::Start();
  CUIManager::Instance().SetThemeFolder(CPathManager::GetInstance()->GetThemeFolder());
  LogStep(5);
  CString langFile;
  // The language file is set before the libraries and dialogs that follow.
  CLanguage::GetInstance()->SetLangFile(CLangMgr::GetInstance()->GetLangFilePath(langFile));
  WIROX_Initialize(0);
  WIROX_MCStartWork();
  FRAMIX_SetWaterEable(FRAMIX_GetDecHandle(), config->GetDataWater());
  LogStep(6);
  const CString language = CLangMgr::GetInstance()->GetCurLangName();
  // The setting applies to the calling thread only, so this has to run on the thread that opens
  // the system's dialogs.
  SetSystemWindowsLanguage(language);
  MAP_Initialize();
  MAP_SetUseHttps(config->IsUseHttps());
  MAP_SetUseIECore(config->GetIECoreVersion());
  MAP_InitLangague(language);
  LogStep(7);
  MAP_SetBrowserType(config->GetBrowser());
  MAP_LoadSkin(0);
  CoordConverterLib::GetInstance()->Load();
  LogStep(8);
  PICTOR_InitializeEx(config->IsUseSDL());
}

void CVekClientApp::RunMainWindow() {
  // The job hive is started only after a successful login and stopped once the dialog has closed,
  // so it runs for the whole life of the main window.
  JOBHIVE_InitialzieWorkThreadJobHive(0);
  LogStep(9);
  CTrakonDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  JOBHIVE_UninitialzieWorkThreadJobHive(-1);
  // The dialog is a local object; a pointer left here would have MFC try to destroy its window
  // after InitInstance returns.
  m_pMainWnd = nullptr;
}

void CVekClientApp::ShutDown() {
  // Settings are flushed before any library is taken down.
  CConfigSelvoINI::GetInstance()->Flush();
  CDlgWaiting::Shutdown();
  // LoginSuc starts this library, not StartLibraries, because its record folder depends on the
  // account.
  TAPELI_UnInitialize();
  MAP_UnInitialize();
  CoordConverterLib::GetInstance()->Free();
  // The message work stops before its library is uninitialised, the reverse of the start order.
  WIROX_MCStopWork();
  WIROX_UnInitialize();
  PICTOR_UnInitialize();
  CLanguage::ReleaseInstance();
  CHotKeyList::Instance().UnregisterAll();
  if (m_hMutex != nullptr) ReleaseMutex(m_hMutex);
}

int CVekClientApp::ExitInstance() {
  if (m_nRestart.load() != 0) Relaunch();
  Log(2, L"CVekClientApp ExitInstance Enters");
  CPluginDeviceConfigMgr::DeleteInstance();
  if (m_pUpgrade) m_pUpgrade->Clear();
  // From here on GetProductVersion finds no manifest and answers 0.
  m_pUpgrade.reset();
  if (m_ulGdiplusToken != 0) Gdiplus::GdiplusShutdown(m_ulGdiplusToken);
  m_ulGdiplusToken = 0;
  Log(2, L"CVekClientApp ExitInstance Leaved.");
  CLoginThread::Close();
  // The log writer goes last, after the final log lines and the closing of the login thread.
  CLogWriter::ReleaseInstance();
  return CWinApp::ExitInstance();
}

// The program is named as the application with no command line, so a path
// with blanks stays one argument.
void CVekClientApp::Relaunch() {
  const CString program = ModulePath();
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (CreateProcessW(program, nullptr, &inheritable, &inheritable, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr,
                     &startup, &process)) {
    // Closing the handles only gives up this program's hold on them; the new process keeps
    // running.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

namespace {

// The main window and its panes are dialogs that Enter and Esc must not end;
// the pop-up dialogs above it take both keys as any dialog does.
bool IsForMainWindow(const MSG* msg) {
  // During the login there may be no main window yet; no message counts as its own then, and the
  // keys keep their usual effect.
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  return main != nullptr && main->GetSafeHwnd() != nullptr && msg->hwnd != nullptr &&
         ::GetAncestor(msg->hwnd, GA_ROOT) == main->GetSafeHwnd();
}

}  // namespace

// TRUE means the message is used up. FALSE sends it on to the focused window without the dialog
// handling of the base class, which is what would turn Esc into Cancel and Enter into OK.
BOOL CVekClientApp::PreTranslateMessage(MSG* msg) {
  // Only key and button releases count as input; moving the mouse does not restart the idle time.
  if (msg->message == WM_KEYUP || msg->message == WM_LBUTTONUP || msg->message == WM_RBUTTONUP) UpdateInputTick();
  if (msg->message == WM_KEYDOWN) {
    const bool forMainWindow = IsForMainWindow(msg);
    // A gate at zero blocks its key. A blocked Esc still takes a maximised main window back, and
    // because both gates return here, the hot keys below do not see the blocked key.
    if (forMainWindow && m_nAllowEsc.load() == 0 && msg->wParam == VK_ESCAPE) {
      CTrakonDlg* main = CTrakonDlg::GetMainDlg();
      if (CLayoutMgr::GetInstance()->IsMainWndMax() && main != nullptr && main->GetSafeHwnd()) main->ToggleMaximize();
      return FALSE;
    }
    if (forMainWindow && m_nAllowEnter.load() == 0 && msg->wParam == VK_RETURN) return FALSE;
    if (CHotKeyList::Instance().DispatchKey(*msg)) return TRUE;
  }
  // The manager is asked only if it already exists, so ordinary messages do not bring it into
  // being.
  if (CPluginDeviceConfigMgr::HasInstance() && CPluginDeviceConfigMgr::GetInstance()->PreTranslateMessage(msg) != 0) {
    return TRUE;
  }
  return CWinApp::PreTranslateMessage(msg);
}

void CVekClientApp::SetTypedUserName(const CString& name) {
  CAutoLock guard(&m_Lock);
  m_strTypedUserName = name;
}

// The copy is made while the lock is held, so the caller's text is unaffected by a later change.
CString CVekClientApp::GetTypedUserName() {
  CAutoLock guard(&m_Lock);
  return m_strTypedUserName;
}

// One lock covers both assignments, so no reader gets in between them.
void CVekClientApp::SetLoginUser(const CString& user, const CString& server) {
  CAutoLock guard(&m_Lock);
  m_strLoginUserName = user;
  m_strLoginServer = server;
}

CString CVekClientApp::GetLoginUserName() {
  CAutoLock guard(&m_Lock);
  return m_strLoginUserName;
}

CString CVekClientApp::GetLoginServer() {
  CAutoLock guard(&m_Lock);
  return m_strLoginServer;
}

CString CVekClientApp::GetGpsDataFolder() {
  CAutoLock guard(&m_Lock);
  return m_strGpsDataFolder;
}

// A zero result is only stored and logged. Otherwise SetLoginUser must have been called before,
// since the record folder is named after the user and server it stored.
void CVekClientApp::LoginSuc(int ok) {
  m_nLoginResult.store(ok);
  CLogWriter::GetInstance()->Log(2, L"CVekClientApp::LoginSuc: LoginSuc(%d)", ok);
  if (ok == 0) return;
  const CString recordFolder = L"\\lumbo\\" + CMgrConfig::ToFolderComponent(GetLoginUserName()) + L"_" +
                               CMgrConfig::ToFolderComponent(GetLoginServer()) + L"\\";
  Log(1, L"CVekClientApp::LoginSuc: TAPELI_Initialize");
  TAPELI_Initialize(STRELL_GetDecHandle(0), recordFolder, 0, 0, 0);
  TAPELI_SetLanguage(CLangMgr::GetInstance()->GetCurLangName());
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->LoadMapOptions();
  config->LoadViewOptions();
  config->LoadMainStreamOptions();
  config->LoadLimitOptions();
  config->LoadPreviewCoverOptions();
  CFileGPS::GetInstance()->BuildFolder();
  {
    // The lock is held just for the assignment; the folder has been built before it is taken.
    CAutoLock guard(&m_Lock);
    m_strGpsDataFolder = CFileGPS::GetInstance()->GetFolder();
  }
  Log(1, L"CVekClientApp::LoginSuc: FRAMIX_SetDDrawParam");
  FRAMIX_SetDDrawParam(STRELL_GetDecHandle(0), config->GetDDrawRGB16());
}

void CVekClientApp::SetAppInfo(const _GPSAppInfo* info) {
  // A null pointer keeps the info stored earlier.
  if (info == nullptr) return;
  CAutoLock guard(&m_Lock);
  memcpy(&m_AppInfo, info, sizeof(m_AppInfo));
}

// Returns the whole structure by value, so callers never hold a pointer into the guarded member.
_GPSAppInfo CVekClientApp::GetAppInfo() {
  CAutoLock guard(&m_Lock);
  return m_AppInfo;
}

int CVekClientApp::GetProductVersion() const { return m_pUpgrade ? m_pUpgrade->GetVersion() : 0; }

// The parameter text is one argument: the upgrade program splits it at ";lumbo;".
bool CVekClientApp::RunUpgrade() {
  // True here means there was nothing to start, so the result alone does not tell that the upgrade
  // program is running.
  if (m_nUpgradeAvailable.load() == 0) return true;
  const CString path = ModulePath();
  // For "C:\App\lumbo.exe" the slash is at 6, giving the folder "C:\App\" and the name
  // "lumbo.exe". With no slash the index is -1, so the folder is empty and the whole text is the
  // name.
  const int slash = path.ReverseFind(L'\\') >= 0 ? path.ReverseFind(L'\\') : path.ReverseFind(L'/');
  const CString folder = path.Left(slash + 1);
  CString parameters;
  // With server "host", port 6600 and web port 80 the text is
  // "lumbo.exe;lumbo;host,6600;lumbo;80".
  parameters.Format(L"%s;lumbo;%s,%d;lumbo;%d", path.Mid(slash + 1).GetString(),
                    CLoginInfo::GetInstance()->GetServerAddr().GetString(),
                    static_cast<int>(CLoginInfo::GetInstance()->GetServerPort()), GetAppInfo().nWebPort);
  const HINSTANCE started =
      ShellExecuteW(nullptr, nullptr, folder + L"Upgrade\\Upgrade.exe", parameters, nullptr, SW_SHOWNORMAL);
  // ShellExecute reports success by a value above 32; smaller ones are error codes, not handles.
  return reinterpret_cast<INT_PTR>(started) > 32;
}
