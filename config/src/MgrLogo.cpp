/*
 * Picks the logo to show: the user's own picture first, then the skin's, then the one fetched from
 * the server. SetFolder must run first, since the other paths derive from the folders it stores. A
 * download goes to a temporary file and takes the server logo's name only in CommitDownload.
 */
#include "MgrLogo.h"

#include <shlwapi.h>

#include "MgrConfig.h"

namespace {

constexpr wchar_t kLogoSection[] = L"LOGO";
constexpr wchar_t kLeftRightKey[] = L"LEFTRIGHT";

}  // namespace

CMgrLogo* CMgrLogo::GetInstance() {
  static CMgrLogo instance;
  return &instance;
}

void CMgrLogo::SetFolder(const CString& userFolder, const CString& programFolder) {
  m_strLogoFolder = userFolder + L"\\logo\\";
  CMgrConfig::CreateFolder(m_strLogoFolder);
  m_strUserLogoFile = m_strLogoFolder + L"logo.png";
  // Shares the folder of the final file, so the later move is a rename on one volume.
  m_strDownloadTempFile.Format(L"%ssvrlogo.png.tmp", m_strLogoFolder.GetString());
  m_strSkinLogoFolder = programFolder + L"Theme\\Logo\\";
}

CString CMgrLogo::GetLogoPath() {
  if (PathFileExistsW(m_strUserLogoFile)) {
    m_nLogoKind = LOGO_USER;
    return m_strUserLogoFile;
  }
  const CString skinLogo = GetSkinLogoFile();
  if (PathFileExistsW(skinLogo)) {
    m_nLogoKind = LOGO_SKIN;
    return skinLogo;
  }
  // The last choice is returned without checking that the file exists.
  m_nLogoKind = LOGO_SERVER;
  return GetServerLogoFile();
}

CString CMgrLogo::GetSkinLogoFile() const { return m_strSkinLogoFolder + L"logo_ex.png"; }

CString CMgrLogo::GetServerLogoFile() const { return m_strLogoFolder + L"svrlogo.png"; }

CString CMgrLogo::GetServerLogoUrl(const CString& webBaseUrl) const {
  CString url;
  url.Format(L"%sproduct/lumbo/install/logo.png", webBaseUrl.GetString());
  return url;
}

bool CMgrLogo::CommitDownload() const {
  // An empty folder means SetFolder has not run, so there is nothing to commit.
  if (m_strLogoFolder.IsEmpty() || !PathFileExistsW(m_strDownloadTempFile)) return false;
  return MoveFileExW(m_strDownloadTempFile, GetServerLogoFile(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

int CMgrLogo::GetSkinLogoPosition() const {
  // A missing file or key gives 0.
  return static_cast<int>(GetPrivateProfileIntW(kLogoSection, kLeftRightKey, 0, SkinLogoIni()));
}

void CMgrLogo::SetSkinLogoPosition(int position) const {
  CString value;
  value.Format(L"%d", position);
  WritePrivateProfileStringW(kLogoSection, kLeftRightKey, value, SkinLogoIni());
}

CString CMgrLogo::SkinLogoIni() const { return m_strSkinLogoFolder + L"logo.ini"; }
