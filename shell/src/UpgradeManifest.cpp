/*
 * Keeps the contents of a folder's upgrade.ini in memory: one product record and a table of file
 * records looked up by section name. Read sets the paths, clears the old contents, loads the
 * product section and then the other sections, and finally hashes the newest installer if that was
 * requested. SetProduct supplies the product name and the scan flag that Read uses, so it has to
 * be called first. The queries answer from memory, and Write rebuilds the ini file from the same
 * records.
 */
#include "UpgradeManifest.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kSectionListStep = 4096;
const char kProduct[] = "PRODUCT";

// Narrows to the ANSI code page that the profile calls below expect; characters outside that code
// page do not survive.
std::string Ansi(const CString& text) { return std::string(CStringA(text).GetString()); }

// A value longer than the buffer is cut to size - 1 characters and still terminated, so the fixed
// arrays of the records can be passed directly.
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
  // The call reports a list that did not fit by returning the buffer size less 2. With 4096 bytes
  // a result of 4094 means truncated, so the buffer grows to 8192 and the whole list is fetched
  // again.
  while (length + 2 == buffer.size()) {
    buffer.assign(buffer.size() + kSectionListStep, 0);
    length = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  }
  std::vector<std::string> names;
  // The list is a run of zero-terminated names closed by an empty one. For "AB", "C" the steps are
  // 3 and 2 bytes, and the next byte is the closing zero.
  for (const char* name = buffer.data(); *name != 0 && name < buffer.data() + length; name += std::strlen(name) + 1) {
    names.emplace_back(name);
  }
  return names;
}

// Whether `later` is newer than `earlier` by half a second or more (the
// difference rounded to whole seconds is positive).
bool IsNewerInstaller(const FILETIME& later, const FILETIME& earlier) {
  // Joins the two 32-bit halves into one count of 100-nanosecond ticks; the signed result lets the
  // difference go negative.
  const auto ticks = [](const FILETIME& time) {
    return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  };
  constexpr int64_t kTicksPerSecond = 10000000;
  // A gap of 4,000,000 ticks gives 9,000,000 / 10,000,000 = 0, not newer; 5,000,000 gives exactly
  // 1, newer.
  return (ticks(later) - ticks(earlier) + kTicksPerSecond / 2) / kTicksPerSecond > 0;
}

// The SHA-1 of the file's content as lowercase hexadecimal; false when it cannot be read.
bool Sha1OfFile(const CString& path, std::string* hex, int64_t* length) {
  // Only read sharing is granted, so a file that another program holds open for writing fails here
  // and returns false.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
  std::vector<unsigned char> buffer(1 << 16);
  DWORD read = 0;
  *length = 0;
  bool ok = true;
  // A successful read of zero bytes is the end of the file, while a failed read clears ok. Both
  // leave the loop normally, so the handle and the digest context are released either way.
  while ((ok = ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) != FALSE) && read > 0) {
    EVP_DigestUpdate(context, buffer.data(), read);
    *length += read;
  }
  CloseHandle(file);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context, digest, &size);
  EVP_MD_CTX_free(context);
  static const char kDigits[] = "0123456789abcdef";
  hex->clear();
  // High half first, two digits a byte: 0xA7 becomes "a7", and the 20 bytes of a SHA-1 become 40
  // characters.
  for (unsigned int i = 0; i < size; ++i) {
    hex->push_back(kDigits[digest[i] >> 4]);
    hex->push_back(kDigits[digest[i] & 0xF]);
  }
  // After a failed read hex and length are filled from the part that was read, so callers must
  // check the result before using them.
  return ok;
}

}  // namespace

CUpgradeManifest::CUpgradeManifest() {
  memset(&m_Product, 0, sizeof(m_Product));
  memset(&m_Installer, 0, sizeof(m_Installer));
}

void CUpgradeManifest::Read(const CString& folder) {
  m_strFolder = folder;
  // The name is appended directly, so the folder has to end with a separator.
  m_strManifestPath = folder + L"upgrade.ini";
  Clear();
  ReadProduct();
  for (const std::string& section : SectionNames(Ansi(m_strManifestPath))) {
    // ReadProduct has already taken the product section, and a name that occurs twice in the list
    // is loaded once.
    if (section == kProduct || m_mapFiles.count(section) != 0) continue;
    ReadFileSection(section);
  }
  if (m_bScanInstaller) ScanInstaller();
  m_strPageAddress.Format(L"product/%s/upgrade.html", m_strProductName.GetString());
}

void CUpgradeManifest::SetProduct(const CString& name, BOOL scanInstaller) {
  m_strProductName = name;
  m_bScanInstaller = scanInstaller;
}

// The newest "INSTALL\<product>*.exe" of the program folder: its name,
// length and SHA-1 become the installer record.
void CUpgradeManifest::ScanInstaller() {
  CString pattern;
  // For the folder "C:\App\" and the product "demo" this looks for "C:\App\INSTALL\demo*.exe".
  pattern.Format(L"%s%s%s*.exe", m_strFolder.GetString(), L"INSTALL\\", m_strProductName.GetString());
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return;
  CString newest;
  FILETIME newestTime = {};
  do {
    // In a do-while loop continue jumps to the condition, so the search still moves on to the next
    // entry.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    // The first file is taken whatever its date; a later one replaces it only when at least half a
    // second newer, so near ties keep the one found first.
    if (newest.IsEmpty() || IsNewerInstaller(data.ftLastWriteTime, newestTime)) {
      newest = data.cFileName;
      newestTime = data.ftLastWriteTime;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  if (newest.IsEmpty()) return;
  std::string sha1;
  int64_t length = 0;
  // The record is rewritten only after the hash has succeeded; a failure leaves it as it was.
  if (!Sha1OfFile(m_strFolder + L"INSTALL\\" + newest, &sha1, &length)) return;
  memset(&m_Installer, 0, sizeof(m_Installer));
  // Copying one character less than the array into a zeroed record keeps the terminator even when
  // the name is cut.
  strncpy(m_Installer.szName, Ansi(newest).c_str(), sizeof(m_Installer.szName) - 1);
  m_Installer.nFileLength = static_cast<int32_t>(length);
  strncpy(m_Installer.szSha1, sha1.c_str(), sizeof(m_Installer.szSha1) - 1);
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
  // The version numbers default to -1, which tells a missing key from a stored 0; the length above
  // defaults to 0.
  file.nMainVer = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "MAIN_VER", -1, path.c_str()));
  file.nFunVer = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "FUN_VER", -1, path.c_str()));
  file.nFunSubVer = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "FUN_SUB_VER", -1, path.c_str()));
  // Each file section overwrites these three members, so after Read they hold the numbers of the
  // last section loaded.
  m_nMainVer = file.nMainVer;
  m_nFunVer = file.nFunVer;
  m_nFunSubVer = file.nFunSubVer;
  m_mapFiles[fullName] = file;
}

void CUpgradeManifest::Write() {
  const std::string path = Ansi(m_strManifestPath);
  // Starting from no file drops sections that are no longer in the table; the first profile write
  // creates the file again.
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

// atoi stops at the first character that is not a digit, so "12.3" gives 12, and text without
// leading digits gives 0.
int CUpgradeManifest::GetVersion() const { return atoi(m_Product.szVersion); }

// The pointer leads into the table itself and must not be kept past a call that clears or reloads
// it.
const tagUpgradeFile* CUpgradeManifest::FindFile(const std::string& ansiName) const {
  const auto it = m_mapFiles.find(ansiName);
  return it == m_mapFiles.end() ? nullptr : &it->second;
}

// A null length turns the call into a plain test of whether the file is listed.
BOOL CUpgradeManifest::GetFileLength(const CString& name, int* length) const {
  const tagUpgradeFile* file = FindFile(Ansi(name));
  if (file == nullptr) return FALSE;
  if (length != nullptr) *length = file->nFileLength;
  return TRUE;
}

// For an unlisted file the caller's version text stays untouched.
BOOL CUpgradeManifest::GetFileVersion(const CString& name, CString& version) const {
  const tagUpgradeFile* file = FindFile(Ansi(name));
  if (file == nullptr) return FALSE;
  version = CString(file->szVersion);
  return TRUE;
}

// A file that is not listed counts as different. The comparison is of text, not numbers, so "1.0"
// and "1.00" differ.
int CUpgradeManifest::IsFileVersionDifferent(const CString& name, const CString& version) const {
  const tagUpgradeFile* file = FindFile(Ansi(name));
  return file == nullptr || Ansi(version) != file->szVersion ? 1 : 0;
}

// The record's own name is the key, so an entry already stored under it is replaced.
void CUpgradeManifest::SetFileInfo(const tagUpgradeFile& file) { m_mapFiles[file.szName] = file; }
