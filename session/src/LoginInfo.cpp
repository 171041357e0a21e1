#include "LoginInfo.h"

#include <cstring>

CLoginInfo* CLoginInfo::GetInstance() {
  static CLoginInfo instance;
  return &instance;
}

CLoginInfo::CLoginInfo() { memset(&m_AppInfo, 0, sizeof(m_AppInfo)); }

void CLoginInfo::SetLogin(const CString& serverAddr, uint16_t port, const CString& loginExtra,
                          const CString& userName) {
  m_strServerAddr = serverAddr;
  m_usLoginPort = port;
  m_strLoginExtra = loginExtra;
  m_strUserName = userName;
}

void CLoginInfo::SetUserId(int userId) { m_nUserId = userId; }

void CLoginInfo::SetAppInfo(const _GPSAppInfo* appInfo) {
  if (appInfo != nullptr) memcpy(&m_AppInfo, appInfo, sizeof(m_AppInfo));
}

CString CLoginInfo::GetServerAddr() const { return m_strServerAddr; }
uint16_t CLoginInfo::GetServerPort() const { return m_usLoginPort; }
CString CLoginInfo::GetLoginExtra() const { return m_strLoginExtra; }
CString CLoginInfo::GetUserName() const { return m_strUserName; }
int CLoginInfo::GetUserId() const { return m_nUserId; }
const _GPSAppInfo* CLoginInfo::GetAppInfo() const { return &m_AppInfo; }
int CLoginInfo::GetWebPort() const { return m_AppInfo.nWebPort; }
bool CLoginInfo::IsServerTextUtf8() const { return m_AppInfo.ucUtf8Text != 0; }

CString CLoginInfo::GetWebBaseUrl() const {
  char host[sizeof(m_AppInfo.szWebHost) + 1] = {};
  memcpy(host, m_AppInfo.szWebHost, sizeof(m_AppInfo.szWebHost));
  wchar_t wideHost[sizeof(host)] = {};
  MultiByteToWideChar(CP_THREAD_ACP, 0, host, -1, wideHost, static_cast<int>(sizeof(host)));
  CString url;
  url.Format(L"http://%s:%d/", wideHost[0] != 0 ? wideHost : static_cast<const wchar_t*>(m_strServerAddr),
             m_AppInfo.nWebPort);
  return url;
}

void CLoginInfo::GetWebBaseUrl(wchar_t* buffer) const {
  CString url = GetWebBaseUrl();
  wcsncpy(buffer, url, MAX_PATH - 1);
  buffer[MAX_PATH - 1] = 0;
}
