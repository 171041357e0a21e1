// Which logo picture the top bar shows: the user's own, the skin's, or the
// one downloaded from the platform server.
#pragma once

#include <afx.h>

class CMgrLogo {
 public:
  enum { LOGO_NONE = 0, LOGO_USER = 1, LOGO_SKIN = 2, LOGO_SERVER = 3 };

  static CMgrLogo* GetInstance();

  CMgrLogo() = default;
  virtual ~CMgrLogo() = default;
  CMgrLogo(const CMgrLogo&) = delete;
  CMgrLogo& operator=(const CMgrLogo&) = delete;

  // The user folder has no trailing backslash, the program folder has one.
  void SetFolder(const CString& userFolder, const CString& programFolder);

  CString GetLogoPath();
  int GetLogoKind() const { return m_nLogoKind; }
  CString GetUserLogoFile() const { return m_strUserLogoFile; }
  CString GetSkinLogoFile() const;
  CString GetServerLogoFile() const;
  CString GetServerLogoUrl(const CString& webBaseUrl) const;
  CString GetDownloadTempFile() const { return m_strDownloadTempFile; }
  // After a completed download: the temporary file replaces the server logo
  // in one step. False when there is no downloaded file.
  bool CommitDownload() const;

  int GetSkinLogoPosition() const;
  void SetSkinLogoPosition(int position) const;

 private:
  CString SkinLogoIni() const;

  CString m_strUserLogoFile;
  CString m_strLogoFolder;
  CString m_strDownloadTempFile;
  CString m_strSkinLogoFolder;
  int m_nLogoKind = LOGO_NONE;
};
