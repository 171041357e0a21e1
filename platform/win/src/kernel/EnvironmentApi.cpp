#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "CommandLine.h"
#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

// getenv and setenv race with each other; every access of this layer goes
// through one lock.
std::mutex& EnvironmentMutex() {
  static std::mutex mutex;
  return mutex;
}

bool ReadVariable(const std::wstring& name, std::wstring& value) {
  std::lock_guard lock(EnvironmentMutex());
  const char* found = std::getenv(qw::WideToUtf8(name).c_str());
  if (!found) return false;
  value = qw::Utf8ToWide(found);
  return true;
}

std::wstring AppDataFolder() {
  std::wstring value;
  if (ReadVariable(L"XDG_CONFIG_HOME", value) && !value.empty()) return value;
  std::wstring home;
  ReadVariable(L"HOME", home);
  return home + L"/.config";
}

bool LookUpForExpansion(const std::wstring& name, std::wstring& value) {
  if (::wcscasecmp(name.c_str(), L"APPDATA") == 0) {
    value = AppDataFolder();
    return true;
  }
  return ReadVariable(name, value);
}

// Copies text with its terminator when it fits; the length without the
// terminator, else the size needed with it.
DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

// Copies text for the name queries: TRUE with the length written, else FALSE
// with the size needed and `tooSmallError`.
BOOL CopyName(const std::wstring& text, LPWSTR buffer, LPDWORD size, DWORD tooSmallError, bool sizeWithTerminator) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!buffer || text.size() + 1 > *size) {
    *size = static_cast<DWORD>(text.size() + 1);
    SetLastError(tooSmallError);
    return FALSE;
  }
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  *size = static_cast<DWORD>(text.size() + (sizeWithTerminator ? 1 : 0));
  return TRUE;
}

std::wstring CommandLineOfThisProcess() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::wstring> arguments;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    arguments.push_back(qw::Utf8ToWide(raw.substr(start, end - start)));
    start = end + 1;
  }
  return qw::JoinCommandLine(arguments);
}

}  // namespace

WIN_EXTERN_C_BEGIN

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  std::wstring value;
  if (!lpName || !ReadVariable(lpName, value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyOut(value, lpBuffer, nSize);
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  if (!lpName || !*lpName || std::wcschr(lpName, L'=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string name = qw::WideToUtf8(lpName);
  std::lock_guard lock(EnvironmentMutex());
  const int result = lpValue ? ::setenv(name.c_str(), qw::WideToUtf8(lpValue).c_str(), 1) : ::unsetenv(name.c_str());
  if (result != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

// %NAME% is replaced by the variable's value; an unknown name stays as written.
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::wstring source(lpSrc);
  std::wstring expanded;
  size_t i = 0;
  while (i < source.size()) {
    const size_t open = source.find(L'%', i);
    const size_t close = open == std::wstring::npos ? std::wstring::npos : source.find(L'%', open + 1);
    if (close == std::wstring::npos) {
      expanded += source.substr(i);
      break;
    }
    expanded += source.substr(i, open - i);
    std::wstring value;
    if (close > open + 1 && LookUpForExpansion(source.substr(open + 1, close - open - 1), value)) {
      expanded += value;
      i = close + 1;
    } else {
      expanded += source.substr(open, close - open);
      i = close;
    }
  }
  const DWORD needed = static_cast<DWORD>(expanded.size() + 1);
  if (lpDst && needed <= nSize) std::wmemcpy(lpDst, expanded.c_str(), needed);
  return needed;
}

LPWSTR WINAPI GetCommandLineW(void) {
  static std::wstring line = CommandLineOfThisProcess();
  return line.data();
}

BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof(host) - 1) != 0) std::strcpy(host, "localhost");
  return CopyName(qw::Utf8ToWide(host), lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
}

BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  struct passwd entry;
  struct passwd* found = nullptr;
  char storage[4096];
  std::string name;
  if (::getpwuid_r(::getuid(), &entry, storage, sizeof(storage), &found) == 0 && found) {
    name = found->pw_name;
  } else {
    name = std::to_string(::getuid());
  }
  return CopyName(qw::Utf8ToWide(name), lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
}

WIN_EXTERN_C_END
