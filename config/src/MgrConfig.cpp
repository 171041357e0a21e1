/*
 * Works out where the client keeps its files, in two phases chosen by InitFolders. Before login
 * the settings and language stores get the common data folder; after login the logo, system name
 * and marker stores get a folder of their own for that user and server. The program folder is
 * joined to names without a separator and so must end in a backslash, while the user folder
 * carries none.
 */
#include "MgrConfig.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "ConfigMapMarker.h"
#include "ConfigSelvoINI.h"
#include "ConfigSystemName.h"
#include "LangMgr.h"
#include "LogUtility.h"
#include "MgrLogo.h"

namespace {

CString AppDataFolder() {
  wchar_t path[MAX_PATH] = {};
  // FALSE asks for the path only; CreateFolder makes the folder later.
  SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE);
  return CString(path) + L"\\lumbo";
}

bool IsUnsafeInFolderName(wchar_t c) { return c == L'\\' || c == L'/' || c == L':' || c < 0x20 || c == 0x7F; }

}  // namespace

CMgrConfig* CMgrConfig::GetInstance() {
  static CMgrConfig instance;
  return &instance;
}

CMgrConfig::CMgrConfig() : CMgrConfig(CString(GetModuleFolder()), CString()) {
  m_strAppDataFolder = AppDataFolder();
  m_strUserFolder = m_strAppDataFolder;
}

CMgrConfig::CMgrConfig(const CString& programFolder, const CString& appDataFolder)
    : m_strExeFolder(programFolder), m_strAppDataFolder(appDataFolder), m_strUserFolder(appDataFolder) {}

void CMgrConfig::InitFolders(int afterLogin, const CString& userName, const CString& serverAddr) {
  if (afterLogin == 0) {
    InitStartupFolders();
  } else {
    InitUserFolders(userName, serverAddr);
  }
}

// With every missing folder above it: a first start on a fresh account may
// find no application-data folder yet.
void CMgrConfig::CreateFolder(const CString& path) {
  if (!PathFileExistsW(path)) SHCreateDirectoryExW(nullptr, path, nullptr);
}

CString CMgrConfig::ToFolderComponent(const CString& text) {
  CString safe = text;
  for (int i = 0; i < safe.GetLength(); ++i) {
    if (IsUnsafeInFolderName(safe[i])) safe.SetAt(i, L'_');
  }
  safe.Replace(L"..", L"__");
  return safe;
}

void CMgrConfig::InitStartupFolders() {
  CreateFolder(m_strUserFolder);
  // This store gets the user folder with a trailing backslash, unlike the language store below.
  CConfigSelvoINI::GetInstance()->SetFolder(m_strUserFolder + L"\\", m_strExeFolder);
  CLangMgr::GetInstance()->SetFolder(m_strUserFolder, m_strExeFolder);
}

void CMgrConfig::InitUserFolders(const CString& userName, const CString& serverAddr) {
  // Starts from the application-data folder, not the current user folder, so a second login does
  // not nest inside the first.
  m_strUserFolder.Format(L"%s\\%s_%s", m_strAppDataFolder.GetString(), ToFolderComponent(userName).GetString(),
                         ToFolderComponent(serverAddr).GetString());
  CreateFolder(m_strUserFolder);
  CMgrLogo::GetInstance()->SetFolder(m_strUserFolder, m_strExeFolder);
  CConfigSystemName::GetInstance()->SetFolder(m_strUserFolder, m_strExeFolder);
  CConfigMapMarker::GetInstance()->SetFolder(m_strUserFolder, m_strExeFolder);
  m_strVideoPollGroupFolder = MakeSubFolder(L"VideoPollGroup");
  m_strPreviewFolder = MakeSubFolder(L"Preview");
  m_strDevUserInfoFolder = MakeSubFolder(L"DevUserInfo");
  m_strAlarmActionFolder = MakeSubFolder(L"AlarmAction");
  m_strMarkerPictureFolder = MakeSubFolder(L"MarkerPicture");
  // Lies beside the program and is not created here.
  m_strAlarmWavFolder = m_strExeFolder + L"AlarmWav\\";
}

// Needs m_strUserFolder to be set already, and returns the path with a trailing backslash for
// joining file names.
CString CMgrConfig::MakeSubFolder(LPCTSTR name) const {
  const CString folder = m_strUserFolder + L"\\" + name + L"\\";
  CreateFolder(folder);
  return folder;
}
