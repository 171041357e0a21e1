#include "UpgradeManifest.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kSectionListStep = 4096;
const char kProduct[] = "PRODUCT";

std::string Ansi(const CString& text) { return std::string(CStringA(text).GetString()); }

void ReadText(const std::string& section, const char* key, char* buffer, DWORD size, const std::string& path) {
  GetPrivateProfileStringA(section.c_str(), key, "", buffer, size, path.c_str());
}

void WriteText(const std::string& section, const char* key, const char* value, const std::string& path) {
  WritePrivateProfileStringA(section.c_str(), key, value, path.c_str());
}

void WriteInt(const std::string& section, const char* key, int value, const std::string& path) {
  WriteText(section, key, std::to_string(value).c_str(), path);
}

// Section names of the file, the list growing until it is complete.
std::vector<std::string> SectionNames(const std::string& path) {
  std::vector<char> buffer(kSectionListStep);
  DWORD length = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  while (length + 2 == buffer.size()) {
    buffer.assign(buffer.size() + kSectionListStep, 0);
    length = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  }
  std::vector<std::string> names;
  for (const char* name = buffer.data(); *name != 0 && name < buffer.data() + length; name += std::strlen(name) + 1) {
    names.emplace_back(name);
  }
  return names;
}

}  // namespace

CUpgradeManifest::CUpgradeManifest() {
  memset(&m_Product, 0, sizeof(m_Product));
  memset(&m_Installer, 0, sizeof(m_Installer));
}

void CUpgradeManifest::Read(const CString& folder) {
  m_strFolder = folder;
  m_strManifestPath = folder + L"upgrade.ini";
  Clear();
  ReadProduct();
  for (const std::string& section : SectionNames(Ansi(m_strManifestPath))) {
    if (section == kProduct || m_mapFiles.count(section) != 0) continue;
    ReadFileSection(section);
  }
  m_strPageAddress.Format(L"product/%s/upgrade.html", m_strProductName.GetString());
}

void CUpgradeManifest::ReadProduct() {
  const std::string path = Ansi(m_strManifestPath);
  memset(&m_Product, 0, sizeof(m_Product));
  ReadText(kProduct, "VERSION", m_Product.szVersion, sizeof(m_Product.szVersion), path);
  ReadText(kProduct, "SHA1", m_Product.szSha1, sizeof(m_Product.szSha1), path);
  ReadText(kProduct, "KEY_MODULE", m_Product.szKeyModule, sizeof(m_Product.szKeyModule), path);
}

// The record keeps a name of at most 31 characters and its keys are asked
// under that name; the table lists it under the full one.
void CUpgradeManifest::ReadFileSection(const std::string& fullName) {
  const std::string path = Ansi(m_strManifestPath);
  tagUpgradeFile file;
  memset(&file, 0, sizeof(file));
  strncpy(file.szName, fullName.c_str(), sizeof(file.szName) - 1);
  const std::string section = file.szName;
  ReadText(section, "VERSION", file.szVersion, sizeof(file.szVersion), path);
  ReadText(section, "PATH", file.szPath, sizeof(file.szPath), path);
  ReadText(section, "SHA1", file.szSha1, sizeof(file.szSha1), path);
  file.nFileLength = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "FILE_LENGTH", 0, path.c_str()));
  file.nMainVer = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "MAIN_VER", -1, path.c_str()));
  file.nFunVer = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "FUN_VER", -1, path.c_str()));
  file.nFunSubVer = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "FUN_SUB_VER", -1, path.c_str()));
  m_nMainVer = file.nMainVer;
  m_nFunVer = file.nFunVer;
  m_nFunSubVer = file.nFunSubVer;
  m_mapFiles[fullName] = file;
}

void CUpgradeManifest::Write() {
  const std::string path = Ansi(m_strManifestPath);
  DeleteFileW(m_strManifestPath);
  WriteText(kProduct, "VERSION", m_Product.szVersion, path);
  WriteText(kProduct, "SHA1", m_Product.szSha1, path);
  WriteText(kProduct, "KEY_MODULE", m_Product.szKeyModule, path);
  for (const auto& [section, file] : m_mapFiles) {
    WriteText(section, "VERSION", file.szVersion, path);
    WriteText(section, "PATH", file.szPath, path);
    WriteText(section, "SHA1", file.szSha1, path);
    WriteInt(section, "FILE_LENGTH", file.nFileLength, path);
  }
}

int CUpgradeManifest::GetVersion() const { return atoi(m_Product.szVersion); }

const tagUpgradeFile* CUpgradeManifest::FindFile(const std::string& ansiName) const {
  const auto it = m_mapFiles.find(ansiName);
  return it == m_mapFiles.end() ? nullptr : &it->second;
}

BOOL CUpgradeManifest::GetFileLength(const CString& name, int* length) const {
  const tagUpgradeFile* file = FindFile(Ansi(name));
  if (file == nullptr) return FALSE;
  if (length != nullptr) *length = file->nFileLength;
  return TRUE;
}

BOOL CUpgradeManifest::GetFileVersion(const CString& name, CString& version) const {
  const tagUpgradeFile* file = FindFile(Ansi(name));
  if (file == nullptr) return FALSE;
  version = CString(file->szVersion);
  return TRUE;
}

int CUpgradeManifest::IsFileVersionDifferent(const CString& name, const CString& version) const {
  const tagUpgradeFile* file = FindFile(Ansi(name));
  return file == nullptr || Ansi(version) != file->szVersion ? 1 : 0;
}

void CUpgradeManifest::SetFileInfo(const tagUpgradeFile& file) { m_mapFiles[file.szName] = file; }
