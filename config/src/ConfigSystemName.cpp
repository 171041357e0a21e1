#include "ConfigSystemName.h"

#include <shlwapi.h>

namespace {

constexpr int kTextBufferSize = 260;
constexpr wchar_t kLogoIni[] = L"logo.ini";
constexpr wchar_t kNameSection[] = L"NAME";
constexpr wchar_t kNameKey[] = L"NAME";
constexpr wchar_t kLogoSection[] = L"LOGO";
constexpr wchar_t kLeftRightKey[] = L"LEFTRIGHT";

CString ReadName(const CString& iniPath) {
  wchar_t buffer[kTextBufferSize] = {};
  GetPrivateProfileStringW(kNameSection, kNameKey, L"", buffer, kTextBufferSize - 1, iniPath);
  return CString(buffer);
}

int ReadPosition(const CString& iniPath) {
  return static_cast<int>(GetPrivateProfileIntW(kLogoSection, kLeftRightKey, 0, iniPath));
}

}  // namespace

CConfigSystemName* CConfigSystemName::GetInstance() {
  static CConfigSystemName instance;
  return &instance;
}

void CConfigSystemName::SetFolder(const CString& userFolder, const CString& programFolder) {
  m_strIniPath = userFolder + L"\\" + kLogoIni;
  m_strFixedIniPath = programFolder + kLogoIni;
  if (!PathFileExistsW(m_strIniPath) && PathFileExistsW(m_strFixedIniPath)) {
    CopyFileW(m_strFixedIniPath, m_strIniPath, FALSE);
  }
}

CString CConfigSystemName::GetFixedSystemName() const { return ReadName(m_strFixedIniPath); }

int CConfigSystemName::GetFixedLogoPosition() const { return ReadPosition(m_strFixedIniPath); }

bool CConfigSystemName::IsSystemNameEditable() const { return GetFixedSystemName().IsEmpty(); }

CString CConfigSystemName::GetSystemName() const {
  const CString fixedName = GetFixedSystemName();
  return fixedName.IsEmpty() ? ReadName(m_strIniPath) : fixedName;
}

int CConfigSystemName::GetLogoPosition() const {
  return IsSystemNameEditable() ? ReadPosition(m_strIniPath) : GetFixedLogoPosition();
}

void CConfigSystemName::SetLogoPosition(int position) const {
  CString value;
  value.Format(L"%d", position);
  WritePrivateProfileStringW(kLogoSection, kLeftRightKey, value, m_strIniPath);
}

CString CConfigSystemName::GetServerLogoIniUrl(const CString& webBaseUrl) const {
  CString url;
  url.Format(L"%sproduct/lumbo/install/%s", webBaseUrl.GetString(), kLogoIni);
  return url;
}

CString CConfigSystemName::GetDownloadTempFile() const { return m_strIniPath + L".tmp"; }

bool CConfigSystemName::CommitDownload() const {
  if (m_strIniPath.IsEmpty() || !PathFileExistsW(GetDownloadTempFile())) return false;
  return MoveFileExW(GetDownloadTempFile(), m_strIniPath, MOVEFILE_REPLACE_EXISTING) != FALSE;
}
