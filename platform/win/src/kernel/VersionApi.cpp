#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "qw/Paths.h"
#include "win/kernel.h"

// The project's own binaries (everything under the program folder) carry the
// version that the build stamps; other files have no version resource.
namespace {

constexpr uint32_t kBlobMagic = 0x52455651;  // "QVER"
constexpr WORD kLanguage = 0x0804;
constexpr WORD kCodePage = 0x04B0;

struct VersionBlob {
  uint32_t magic;
  VS_FIXEDFILEINFO fixed;
  WORD translation[2];
  wchar_t fileVersion[32];
  wchar_t productVersion[32];
};

void ParseVersion(const char* text, WORD parts[4]) {
  unsigned values[4] = {0, 0, 0, 0};
  std::sscanf(text, "%u.%u.%u.%u", &values[0], &values[1], &values[2], &values[3]);
  for (int i = 0; i < 4; ++i) parts[i] = static_cast<WORD>(values[i]);
}

bool IsUnderProgramFolder(const std::string& path) {
  const std::string& folder = qw::ProgramFolder();
  char resolved[4096];
  const std::string real = ::realpath(path.c_str(), resolved) ? resolved : path;
  char resolvedFolder[4096];
  const std::string realFolder = ::realpath(folder.c_str(), resolvedFolder) ? resolvedFolder : folder;
  return real.size() > realFolder.size() && real.compare(0, realFolder.size(), realFolder) == 0 &&
         real[realFolder.size()] == '/';
}

bool HasVersionResource(LPCWSTR fileName, DWORD& error) {
  if (!fileName) {
    error = ERROR_INVALID_PARAMETER;
    return false;
  }
  const std::string path = qw::ToNativePath(fileName);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  if (!IsUnderProgramFolder(path)) {
    error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return false;
  }
  return true;
}

VersionBlob MakeBlob(LPCWSTR fileName) {
  VersionBlob blob{};
  WORD parts[4];
  ParseVersion(QORVI_VERSION, parts);
  blob.magic = kBlobMagic;
  blob.fixed.dwSignature = VS_FFI_SIGNATURE;
  blob.fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  blob.fixed.dwFileVersionMS = blob.fixed.dwProductVersionMS = (DWORD{parts[0]} << 16) | parts[1];
  blob.fixed.dwFileVersionLS = blob.fixed.dwProductVersionLS = (DWORD{parts[2]} << 16) | parts[3];
  blob.fixed.dwFileFlagsMask = 0x3F;
  blob.fixed.dwFileOS = VOS_NT_WINDOWS32;
  const std::wstring name(fileName);
  const bool library = name.size() > 3 && (::wcscasecmp(name.c_str() + name.size() - 3, L".so") == 0 ||
                                           (name.size() > 4 && ::wcscasecmp(name.c_str() + name.size() - 4, L".dll") == 0));
  blob.fixed.dwFileType = library ? VFT_DLL : VFT_APP;
  blob.translation[0] = kLanguage;
  blob.translation[1] = kCodePage;
  const std::wstring version = qw::Utf8ToWide(QORVI_VERSION);
  std::wcsncpy(blob.fileVersion, version.c_str(), 31);
  std::wcsncpy(blob.productVersion, version.c_str(), 31);
  return blob;
}

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

BOOL Answer(LPVOID value, UINT length, LPVOID* buffer, PUINT size) {
  *buffer = value;
  if (size) *size = length;
  return TRUE;
}

}  // namespace

WIN_EXTERN_C_BEGIN

DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  DWORD error = ERROR_SUCCESS;
  if (!HasVersionResource(lptstrFilename, error)) {
    SetLastError(error);
    return 0;
  }
  return sizeof(VersionBlob);
}

BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData) {
  DWORD error = ERROR_SUCCESS;
  if (!HasVersionResource(lptstrFilename, error)) {
    SetLastError(error);
    return FALSE;
  }
  if (!lpData || dwLen < sizeof(VersionBlob)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const VersionBlob blob = MakeBlob(lptstrFilename);
  std::memcpy(lpData, &blob, sizeof(blob));
  return TRUE;
}

BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  auto* blob = static_cast<VersionBlob*>(const_cast<LPVOID>(pBlock));
  if (!blob || !lplpBuffer || blob->magic != kBlobMagic) return FALSE;
  const std::wstring query = Lower(lpSubBlock ? lpSubBlock : L"");
  if (query.empty() || query == L"\\") return Answer(&blob->fixed, sizeof(blob->fixed), lplpBuffer, puLen);
  if (query == L"\\varfileinfo\\translation") return Answer(blob->translation, sizeof(blob->translation), lplpBuffer, puLen);
  if (query == L"\\stringfileinfo\\080404b0\\fileversion") {
    return Answer(blob->fileVersion, static_cast<UINT>(std::wcslen(blob->fileVersion) + 1), lplpBuffer, puLen);
  }
  if (query == L"\\stringfileinfo\\080404b0\\productversion") {
    return Answer(blob->productVersion, static_cast<UINT>(std::wcslen(blob->productVersion) + 1), lplpBuffer, puLen);
  }
  return FALSE;
}

WIN_EXTERN_C_END
