// The application: brings the process up in a fixed order, runs the login
// window on its own thread and the main window modally on the main thread,
// takes everything down again in the reverse order and relaunches itself
// when a setting asked for a restart. Its flags and texts are read and written
// from several threads, so each plain word is atomic.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "GpsRecords.h"
#include "LoginThread.h"
#include "MutexLock.h"

class CUpgradeManifest;

class CVekClientApp : public CWinApp {
 public:
  static CVekClientApp* GetInstance();
  ~CVekClientApp() override;

  // The whole life of the program; always FALSE.
  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // What the login thread runs (the program sets the login window here).
  void SetLoginRunner(CLoginThread::Runner runner) { m_pfnLoginRunner = runner; }

  void SetTypedUserName(const CString& name);
  CString GetTypedUserName();
  void SetLoginUser(const CString& user, const CString& server);
  CString GetLoginUserName();
  CString GetLoginServer();

  // Stores and logs the login result; on success brings up the recording
  // library and the per-user folders. The main window closes itself on 0.
  void LoginSuc(int ok);
  int GetLoginResult() const { return m_nLoginResult.load(); }
  void SetLoginResult(int ok) { m_nLoginResult.store(ok); }

  void AddLoadStage(int stage) { m_uLoadStageMask.fetch_or(1u << (static_cast<unsigned>(stage) % 32u)); }
  uint32_t GetLoadStageMask() const { return m_uLoadStageMask.load(); }
  void SetUpgradeAvailable() { m_nUpgradeAvailable.store(1); }
  int IsUpgradeAvailable() const { return m_nUpgradeAvailable.load(); }
  void SetMainWndInitialised(int done) { m_nMainWndInitialised.store(done); }
  int IsMainWndInitialised() const { return m_nMainWndInitialised.load(); }
  void SetAccountType(int type) { m_nAccountType.store(type); }
  int GetAccountType() const { return m_nAccountType.load(); }
  // The upgrade manifest's version, held for the upgrade check.
  void SetLocalClientVersion(int version) { m_nLocalClientVersion.store(version); }
  int GetLocalClientVersion() const { return m_nLocalClientVersion.load(); }

  // Tick count of the operator's last key or mouse-button release; the
  // inactivity check measures from it.
  void SetLastInputTime(uint32_t tick) { m_dwLastInputTick.store(tick); }
  uint32_t GetLastInputTime() const { return m_dwLastInputTick.load(); }

  void SetAppInfo(const _GPSAppInfo* info);
  _GPSAppInfo GetAppInfo();

  void SetRestart(int restart) { m_nRestart.store(restart); }
  int IsRestart() const { return m_nRestart.load(); }
  void UpdateInputTick() { m_dwLastInputTick.store(GetTickCount()); }
  DWORD GetLastInputTick() const { return m_dwLastInputTick.load(); }
  void SetAllowEnter(int allow) { m_nAllowEnter.store(allow); }
  int IsAllowEnter() const { return m_nAllowEnter.load(); }
  void SetAllowEsc(int allow) { m_nAllowEsc.store(allow); }
  int IsAllowEsc() const { return m_nAllowEsc.load(); }
  // Where track files of this login are kept; empty until login.
  CString GetGpsDataFolder();

  int GetProductVersion() const;
  // Starts the upgrade program when the server offers a newer client; false
  // when it was offered and could not be started.
  bool RunUpgrade();
  HANDLE GetMutex() const { return m_hMutex; }

 private:
  CVekClientApp();

  void StartLibraries();
  void RunMainWindow();
  void ShutDown();
  void Relaunch();
  void LogStep(int step);

  CMutexLock m_Lock;
  CString m_strTypedUserName;
  CString m_strLoginUserName;
  CString m_strLoginServer;
  CString m_strGpsDataFolder;
  _GPSAppInfo m_AppInfo;
  std::atomic<int> m_nLoginResult{0};
  std::atomic<uint32_t> m_uLoadStageMask{0};
  std::atomic<int> m_nUpgradeAvailable{0};
  std::atomic<int> m_nMainWndInitialised{0};
  std::atomic<int> m_nAccountType{0};
  std::atomic<int> m_nLocalClientVersion{0};
  std::atomic<int> m_nRestart{0};
  std::atomic<DWORD> m_dwLastInputTick{0};
  std::atomic<int> m_nAllowEnter{0};
  std::atomic<int> m_nAllowEsc{0};
  HANDLE m_hMutex = nullptr;
  ULONG_PTR m_ulGdiplusToken = 0;
  std::unique_ptr<CUpgradeManifest> m_pUpgrade;
  CLoginThread::Runner m_pfnLoginRunner = nullptr;
};

inline int GetLocalClientVersion() { return CVekClientApp::GetInstance()->GetLocalClientVersion(); }
