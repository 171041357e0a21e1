// Where the client keeps its files: the program folder, the data folder
// "lumbo" in the user's application-data folder and, after login, a folder
// per user and server inside it with fixed subfolders.
#pragma once

#include <afx.h>

class CMgrConfig {
 public:
  static CMgrConfig* GetInstance();

  CMgrConfig();
  // Folders given explicitly: the program folder ends with a backslash, the
  // application-data folder does not.
  CMgrConfig(const CString& programFolder, const CString& appDataFolder);
  virtual ~CMgrConfig() = default;
  CMgrConfig(const CMgrConfig&) = delete;
  CMgrConfig& operator=(const CMgrConfig&) = delete;

  // 0 at start-up, before the language is loaded; 1 after login, with the
  // user name and server address as typed at the login window.
  void InitFolders(int afterLogin, const CString& userName = CString(), const CString& serverAddr = CString());

  CString GetExeFolder() const { return m_strExeFolder; }
  CString GetAppDataFolder() const { return m_strAppDataFolder; }
  CString GetUserFolder() const { return m_strUserFolder; }
  CString GetPreviewFolder() const { return m_strPreviewFolder; }
  CString GetAlarmActionFolder() const { return m_strAlarmActionFolder; }
  CString GetAlarmWavFolder() const { return m_strAlarmWavFolder; }
  CString GetDevUserInfoFolder() const { return m_strDevUserInfoFolder; }
  CString GetMarkerPictureFolder() const { return m_strMarkerPictureFolder; }

  static void CreateFolder(const CString& path);
  // A user name or server address as one folder-name component: separators,
  // ':', ".." and control characters become '_', anything else stays.
  static CString ToFolderComponent(const CString& text);

 private:
  void InitStartupFolders();
  void InitUserFolders(const CString& userName, const CString& serverAddr);
  CString MakeSubFolder(LPCTSTR name) const;

  CString m_strExeFolder;
  CString m_strAppDataFolder;
  CString m_strUserFolder;
  CString m_strPreviewFolder;
  CString m_strAlarmActionFolder;
  CString m_strAlarmWavFolder;
  CString m_strDevUserInfoFolder;
  CString m_strVideoPollGroupFolder;
  CString m_strMarkerPictureFolder;
};
