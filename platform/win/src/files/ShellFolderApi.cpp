// Special folders and SHCreateDirectoryExW.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "files/FileError.h"
#include "qw/Paths.h"
#include "shlobj.h"

namespace {

std::string Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/tmp";
}

std::string FromEnvironment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

std::string DataHome() { return FromEnvironment("XDG_DATA_HOME", Home() + "/.local/share"); }

// The native folder of a CSIDL; empty for one that has no counterpart here.
std::string SpecialFolder(int csidl) {
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA: return FromEnvironment("XDG_CONFIG_HOME", Home() + "/.config");
    case CSIDL_LOCAL_APPDATA: return DataHome();
    case CSIDL_COMMON_APPDATA: return DataHome() + "/qorvi/programdata";
    case CSIDL_PERSONAL: return FromEnvironment("XDG_DOCUMENTS_DIR", Home() + "/Documents");
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return FromEnvironment("XDG_DESKTOP_DIR", Home() + "/Desktop");
    default: return std::string();
  }
}

// A Windows profile always has its application data folders; a fresh home
// here may not have them yet.
bool AlwaysPresent(int csidl) {
  const int folder = csidl & ~CSIDL_FLAG_MASK;
  return folder == CSIDL_APPDATA || folder == CSIDL_LOCAL_APPDATA;
}

// Creates every missing folder of a native path; 0 or an errno value.
int CreateTree(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFullPath(LPCWSTR path) {
  return path[0] == L'/' || path[0] == L'\\' || (path[0] && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'));
}

}  // namespace

HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  *pszPath = L'\0';
  const std::string folder = SpecialFolder(csidl);
  if (folder.empty()) return E_INVALIDARG;
  if (((csidl & CSIDL_FLAG_CREATE) || AlwaysPresent(csidl)) && CreateTree(folder) != 0) return E_FAIL;
  const std::wstring wide = qw::Utf8ToWide(folder);
  if (wide.size() >= MAX_PATH) return E_FAIL;
  std::wcscpy(pszPath, wide.c_str());
  return IsFolder(folder) ? S_OK : S_FALSE;
}

BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate) {
  return SUCCEEDED(SHGetFolderPathW(hwnd, csidl | (fCreate ? CSIDL_FLAG_CREATE : 0), nullptr, 0, pszPath)) ? TRUE
                                                                                                          : FALSE;
}

int WINAPI SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const struct _SECURITY_ATTRIBUTES* psa) {
  if (!pszPath || !IsFullPath(pszPath)) return ERROR_BAD_PATHNAME;
  const std::string path = qw::ToNativePath(std::wstring(pszPath));
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  const int error = CreateTree(path);
  const DWORD result = error ? qw::Win32ErrorFromErrno(error) : ERROR_SUCCESS;
  SetLastError(result);
  return static_cast<int>(result);
}

void WINAPI SHChangeNotify(LONG, UINT, LPCVOID, LPCVOID) {}
