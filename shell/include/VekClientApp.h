// The application's values that the login writes and the rest of the client
// reads. Plain words written on the login thread and read from others, so
// each is atomic.
#pragma once

#include <atlstr.h>

#include <atomic>
#include <cstdint>

#include "GpsRecords.h"
#include "MutexLock.h"

class CVekClientApp {
 public:
  static CVekClientApp* GetInstance();

  void SetTypedUserName(const CString& name);
  CString GetTypedUserName();
  void SetLoginUser(const CString& user, const CString& server);
  CString GetLoginUserName();
  CString GetLoginServer();

  // Stores and logs the login result; the main window closes itself on 0.
  void LoginSuc(int ok);
  int GetLoginResult() const { return m_nLoginResult.load(); }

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
  void SetLastInputTime(uint32_t tick) { m_uLastInputTime.store(tick); }
  uint32_t GetLastInputTime() const { return m_uLastInputTime.load(); }

  void SetAppInfo(const _GPSAppInfo* info);
  _GPSAppInfo GetAppInfo();

 private:
  CVekClientApp();

  CMutexLock m_Lock;
  CString m_strTypedUserName;
  CString m_strLoginUserName;
  CString m_strLoginServer;
  _GPSAppInfo m_AppInfo;
  std::atomic<int> m_nLoginResult{0};
  std::atomic<uint32_t> m_uLoadStageMask{0};
  std::atomic<int> m_nUpgradeAvailable{0};
  std::atomic<int> m_nMainWndInitialised{0};
  std::atomic<int> m_nAccountType{0};
  std::atomic<int> m_nLocalClientVersion{0};
  std::atomic<uint32_t> m_uLastInputTime{0};
};

inline int GetLocalClientVersion() { return CVekClientApp::GetInstance()->GetLocalClientVersion(); }
