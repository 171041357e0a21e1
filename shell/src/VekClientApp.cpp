#include "VekClientApp.h"

#include <cstring>

#include "AutoLock.h"
#include "LogWriter.h"

CVekClientApp* CVekClientApp::GetInstance() {
  static CVekClientApp instance;
  return &instance;
}

CVekClientApp::CVekClientApp() { memset(&m_AppInfo, 0, sizeof(m_AppInfo)); }

void CVekClientApp::SetTypedUserName(const CString& name) {
  CAutoLock guard(&m_Lock);
  m_strTypedUserName = name;
}

CString CVekClientApp::GetTypedUserName() {
  CAutoLock guard(&m_Lock);
  return m_strTypedUserName;
}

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

void CVekClientApp::LoginSuc(int ok) {
  m_nLoginResult.store(ok);
  CLogWriter::GetInstance()->Log(2, L"CVekClientApp::LoginSuc: LoginSuc(%d)", ok);
}

void CVekClientApp::SetAppInfo(const _GPSAppInfo* info) {
  if (info == nullptr) return;
  CAutoLock guard(&m_Lock);
  memcpy(&m_AppInfo, info, sizeof(m_AppInfo));
}

_GPSAppInfo CVekClientApp::GetAppInfo() {
  CAutoLock guard(&m_Lock);
  return m_AppInfo;
}
