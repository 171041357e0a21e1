// The system title and logo position of the top bar: fixed by the installer
// in the program folder's "logo.ini", else the user's own "logo.ini" (which
// the server's copy may replace).
#pragma once

#include <afx.h>

class CConfigSystemName {
 public:
  static CConfigSystemName* GetInstance();

  CConfigSystemName() = default;
  virtual ~CConfigSystemName() = default;
  CConfigSystemName(const CConfigSystemName&) = delete;
  CConfigSystemName& operator=(const CConfigSystemName&) = delete;

  // The user folder has no trailing backslash, the program folder has one.
  void SetFolder(const CString& userFolder, const CString& programFolder);

  CString GetIniPath() const { return m_strIniPath; }
  CString GetFixedSystemName() const;
  int GetFixedLogoPosition() const;
  bool IsSystemNameEditable() const;
  CString GetSystemName() const;
  int GetLogoPosition() const;
  void SetLogoPosition(int position) const;
  CString GetServerLogoIniUrl(const CString& webBaseUrl) const;

  // Where the server's "logo.ini" is downloaded before it replaces the
  // user's copy, and the replacement after a completed download.
  CString GetDownloadTempFile() const;
  bool CommitDownload() const;

 private:
  CString m_strIniPath;
  CString m_strFixedIniPath;
};
