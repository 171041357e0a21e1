#include "LoginInfo.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <string>

#include "ConfigSelvoINI.h"
#include "FieldText.h"
#include "xUtility.h"

namespace {

void DigestPassword(const uint8_t* salt, size_t saltSize, const CString& password, uint8_t* digest) {
  std::string text = xWStringToUtf8(static_cast<const wchar_t*>(password));
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  unsigned int size = 32;
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  EVP_DigestUpdate(context, salt, saltSize);
  EVP_DigestUpdate(context, text.data(), text.size());
  EVP_DigestFinal_ex(context, digest, &size);
  EVP_MD_CTX_free(context);
  OPENSSL_cleanse(text.data(), text.size());
}

}  // namespace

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

void CLoginInfo::SetPasswordCheck(const CString& password) {
  if (RAND_bytes(m_PasswordSalt, sizeof(m_PasswordSalt)) != 1) {
    m_bHasPassword = false;
    return;
  }
  DigestPassword(m_PasswordSalt, sizeof(m_PasswordSalt), password, m_PasswordDigest);
  m_bHasPassword = true;
}

bool CLoginInfo::IsLoginPassword(const CString& password) const {
  if (!m_bHasPassword) return false;
  uint8_t digest[sizeof(m_PasswordDigest)];
  DigestPassword(m_PasswordSalt, sizeof(m_PasswordSalt), password, digest);
  return CRYPTO_memcmp(digest, m_PasswordDigest, sizeof(digest)) == 0;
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

CString CLoginInfo::GetSecureWebBaseUrl() const {
  CString url = GetWebBaseUrl();
  url.Replace(L"http://", L"https://");
  return url;
}

void CLoginInfo::GetWebBaseUrl(wchar_t* buffer) const {
  CString url = GetWebBaseUrl();
  wcsncpy(buffer, url, MAX_PATH - 1);
  buffer[MAX_PATH - 1] = 0;
}

CString CLoginInfo::GetAlarmWebHost() const {
  if (CConfigSelvoINI::GetInstance()->IsGuangdongBeidouVeskaro() != 0) {
    CString host = AnsiFieldText(m_AppInfo.szWebHost, sizeof(m_AppInfo.szWebHost));
    return host.IsEmpty() ? m_strServerAddr : host;
  }
  return AnsiFieldText(m_AppInfo.szSecondHost, sizeof(m_AppInfo.szSecondHost));
}
