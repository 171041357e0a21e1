// What the rest of the client needs to know about the current login: who
// logged in to which server, and the server's application information.
// Written on the login thread during login and once by the loader; only read
// afterwards.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <cstdint>

#include "GpsRecords.h"

class CLoginInfo {
 public:
  static CLoginInfo* GetInstance();

  void SetLogin(const CString& serverAddr, uint16_t port, const CString& loginExtra, const CString& userName);
  // Keeps a salted digest of the login password, never the text, so later
  // password prompts can check what the operator types again.
  void SetPasswordCheck(const CString& password);
  bool IsLoginPassword(const CString& password) const;
  void SetUserId(int userId);
  void SetAppInfo(const _GPSAppInfo* appInfo);

  CString GetServerAddr() const;
  uint16_t GetServerPort() const;
  CString GetLoginExtra() const;
  CString GetUserName() const;
  int GetUserId() const;
  const _GPSAppInfo* GetAppInfo() const;
  int GetWebPort() const;
  bool IsServerTextUtf8() const;

  // "http://host:port/" with the web host, or the login address when the
  // server names none. 260 characters always suffice.
  void GetWebBaseUrl(wchar_t* buffer) const;
  CString GetWebBaseUrl() const;
  // The same address over TLS: the platform's web port serves only https.
  CString GetSecureWebBaseUrl() const;
  // The host the alarm confirmation talks to.
  CString GetAlarmWebHost() const;

 private:
  CLoginInfo();

  CString m_strServerAddr;
  uint16_t m_usLoginPort = 0;
  CString m_strLoginExtra;
  CString m_strUserName;
  _GPSAppInfo m_AppInfo;
  int m_nUserId = 0;
  uint8_t m_PasswordSalt[16] = {};
  uint8_t m_PasswordDigest[32] = {};
  bool m_bHasPassword = false;
};
