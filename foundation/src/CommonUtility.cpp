#include "CommonUtility.h"

#include <objbase.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <shlobj.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "LogUtility.h"

namespace {

constexpr int kTraceChars = 512;
constexpr int kHexTraceChars = 2048;

std::string ToAnsi(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string ansi(length, '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), length, nullptr, nullptr);
  ansi.resize(length - 1);
  return ansi;
}

std::string TimeStamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[64] = {};
  sprintf_s(stamp, sizeof(stamp), "[%04d-%02d-%02d %02d:%02d:%02d.%03d] ", now.wYear, now.wMonth, now.wDay, now.wHour,
            now.wMinute, now.wSecond, now.wMilliseconds);
  return stamp;
}

void WriteConsoleLine(const std::string& text) {
  const std::string line = TimeStamp() + text + "\r\n";
  fputs(line.c_str(), stdout);
  fflush(stdout);
}

std::wstring WithTrailingBackslash(const wchar_t* path) {
  std::wstring folder = path;
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

bool IsDotEntry(const wchar_t* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

std::wstring WithIniExtension(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const size_t dot = path.rfind(L'.');
  const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + L".ini";
}

std::wstring FileNamePart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void CopyToAnsi(const std::wstring& text, char* out) {
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out, MAX_PATH, nullptr, nullptr);
  out[MAX_PATH - 1] = '\0';
}

}  // namespace

void DebugTrace(const wchar_t* format, ...) {
  wchar_t text[kTraceChars + 1] = {};
  va_list args;
  va_start(args, format);
  _vsnwprintf_s(text, kTraceChars, _TRUNCATE, format, args);
  va_end(args);
  OutputDebugStringW((std::wstring(text) + L"\n").c_str());
}

void DebugTraceA(const char* format, ...) {
  char text[kTraceChars + 1] = {};
  va_list args;
  va_start(args, format);
  _vsnprintf_s(text, kTraceChars, _TRUNCATE, format, args);
  va_end(args);
  OutputDebugStringA((std::string(text) + "\n").c_str());
}

void ConsoleTrace(const wchar_t* format, ...) {
  wchar_t text[kTraceChars + 1] = {};
  va_list args;
  va_start(args, format);
  _vsnwprintf_s(text, kTraceChars, _TRUNCATE, format, args);
  va_end(args);
  WriteConsoleLine(ToAnsi(text));
}

void ConsoleTraceA(const char* format, ...) {
  char text[kTraceChars + 1] = {};
  va_list args;
  va_start(args, format);
  _vsnprintf_s(text, kTraceChars, _TRUNCATE, format, args);
  va_end(args);
  WriteConsoleLine(text);
}

void ConsoleTraceHex(const uint8_t* data, int length) {
  wchar_t hex[kHexTraceChars] = {};
  HexToText(hex, kHexTraceChars, data, length);
  WriteConsoleLine(ToAnsi(hex));
}

void DebugTraceHex(const uint8_t* data, int length) {
  wchar_t hex[kHexTraceChars] = {};
  HexToText(hex, kHexTraceChars, data, length);
  const std::string line = TimeStamp() + ToAnsi(hex) + "\n";
  OutputDebugStringA(line.c_str());
}

bool FileExists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

DWORD GetFileSize32(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (GetFileAttributesExW(path, GetFileExInfoStandard, &attributes)) return attributes.nFileSizeLow;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  const DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return size;
}

bool GetFileWriteTime(const wchar_t* path, SYSTEMTIME* localTime) {
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &attributes)) return false;
  FILETIME local;
  FileTimeToLocalFileTime(&attributes.ftLastWriteTime, &local);
  return FileTimeToSystemTime(&local, localTime) != FALSE;
}

void GetFileVersionText(const wchar_t* path, wchar_t* out) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path, handle, size, block.data())) return;
  WORD* translation = nullptr;
  UINT translationBytes = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation),
                      &translationBytes) ||
      translationBytes < 2 * sizeof(WORD)) {
    return;
  }
  wchar_t subBlock[64] = {};
  swprintf_s(subBlock, _countof(subBlock), L"\\StringFileInfo\\%04x%04x\\FileVersion", translation[0], translation[1]);
  wchar_t* version = nullptr;
  UINT versionChars = 0;
  if (VerQueryValueW(block.data(), subBlock, reinterpret_cast<LPVOID*>(&version), &versionChars) && version) {
    wcsncpy(out, version, MAX_PATH - 1);
    out[MAX_PATH - 1] = L'\0';
  }
}

void GetExeVersionText(wchar_t* out) { GetFileVersionText(ModulePath(nullptr).c_str(), out); }

bool CreateEmptyFile(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool CreateFileOfSize(const wchar_t* path, DWORD bytes) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool sized = SetFilePointer(file, static_cast<LONG>(bytes), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                     SetEndOfFile(file);
  CloseHandle(file);
  return sized;
}

bool CopyFolder(const wchar_t* destination, const wchar_t* source) {
  const std::wstring from = WithTrailingBackslash(source);
  const std::wstring to = WithTrailingBackslash(destination);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((from + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  CreateDirectoryTree(to.c_str());
  do {
    if (IsDotEntry(data.cFileName)) continue;
    const std::wstring sourcePath = from + data.cFileName;
    const std::wstring targetPath = to + data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CopyFolder(targetPath.c_str(), sourcePath.c_str());
    } else {
      CopyFileW(sourcePath.c_str(), targetPath.c_str(), FALSE);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

bool DeleteFolder(const wchar_t* path) {
  const std::wstring folder = WithTrailingBackslash(path);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    if (data.cFileName[0] == L'.') continue;
    const std::wstring entry = folder + data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      DeleteFolder(entry.c_str());
    } else {
      DeleteFileW(entry.c_str());
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return RemoveDirectoryW(path) != FALSE;
}

void GetAppDataFolder(wchar_t* out) { SHGetSpecialFolderPathW(nullptr, out, CSIDL_APPDATA, FALSE); }

const wchar_t* GetProgramParentFolder() {
  static wchar_t parent[MAX_PATH] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    std::wstring folder = GetModuleFolder();
    if (!folder.empty()) folder.pop_back();
    const size_t slash = folder.find_last_of(L"\\/");
    wcsncpy(parent, folder.substr(0, slash == std::wstring::npos ? 0 : slash + 1).c_str(), MAX_PATH - 1);
  });
  return parent;
}

void MakeWritableFolder(wchar_t drive, const wchar_t* folderName, wchar_t* path) {
  if (path[0] != L'\0') {
    CreateDirectoryTree(path);
    wchar_t probe[MAX_PATH] = {};
    swprintf_s(probe, MAX_PATH, L"%s~tm_p~", path);
    if (CreateEmptyFile(probe)) {
      DeleteFileW(probe);
      return;
    }
  }
  swprintf_s(path, MAX_PATH, L"%c:\\%s\\", drive, folderName);
  CreateDirectoryTree(path);
}

void GetModuleIniPath(HMODULE module, wchar_t* out) {
  const std::wstring iniName = WithIniExtension(FileNamePart(ModulePath(module)));
  swprintf_s(out, MAX_PATH, L"%s%s", GetModuleFolder(), iniName.c_str());
}

void GetModuleOwnIniPath(HMODULE module, wchar_t* out) {
  wcsncpy(out, WithIniExtension(ModulePath(module)).c_str(), MAX_PATH - 1);
  out[MAX_PATH - 1] = L'\0';
}

void GetModuleIniPathA(HMODULE module, char* out) {
  wchar_t path[MAX_PATH] = {};
  GetModuleIniPath(module, path);
  CopyToAnsi(path, out);
}

void GetModuleOwnIniPathA(HMODULE module, char* out) {
  wchar_t path[MAX_PATH] = {};
  GetModuleOwnIniPath(module, path);
  CopyToAnsi(path, out);
}

bool RunProgram(const wchar_t* application, const wchar_t* commandLine) {
  SECURITY_ATTRIBUTES attributes = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::wstring line = commandLine ? commandLine : L"";
  if (!CreateProcessW(application, line.empty() ? nullptr : line.data(), &attributes, &attributes, FALSE,
                      CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool RestartSelf() { return RunProgram(ModulePath(nullptr).c_str(), nullptr); }

HANDLE CreateOpenMutex(const wchar_t* name) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

namespace {

constexpr DWORD kInstanceRetestMs = 1000;
constexpr ULONGLONG kFileTimeUnitsPerSecond = 10000000;

// Calls `visit` with every process of the snapshot until it returns false.
template <class Visit>
void ForEachProcess(Visit visit) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more && visit(entry); more = Process32NextW(snapshot, &entry)) {
  }
  CloseHandle(snapshot);
}

int CountProcessesNamed(const wchar_t* name) {
  int count = 0;
  ForEachProcess([&](const PROCESSENTRY32W& entry) {
    if (_wcsicmp(entry.szExeFile, name) == 0) ++count;
    return true;
  });
  return count;
}

std::wstring ExeFileName() {
  const std::wstring path = ModulePath(nullptr);
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

ULONGLONG FileTimeUnits(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

HANDLE OpenOwnToken() {
  HANDLE token = nullptr;
  return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) ? token : nullptr;
}

bool IsAdministratorsMember() {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &administrators)) {
    return false;
  }
  BOOL member = FALSE;
  const bool answered = CheckTokenMembership(nullptr, administrators, &member) != FALSE;
  FreeSid(administrators);
  return answered && member;
}

}  // namespace

bool IsAnotherInstanceRunning() { return CountProcessesNamed(ExeFileName().c_str()) > 1; }

bool WaitNoOtherInstance() {
  if (!IsAnotherInstanceRunning()) return false;
  Sleep(kInstanceRetestMs);
  return IsAnotherInstanceRunning();
}

bool FindProcessByName(const wchar_t* name, DWORD* processId) {
  bool found = false;
  ForEachProcess([&](const PROCESSENTRY32W& entry) {
    found = _wcsicmp(entry.szExeFile, name) == 0;
    if (found && processId) *processId = entry.th32ProcessID;
    return !found;
  });
  return found;
}

bool GetProcessImagePath(DWORD processId, wchar_t* out) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return false;
  const DWORD length = GetModuleFileNameExW(process, nullptr, out, MAX_PATH - 1);
  CloseHandle(process);
  return length > 0;
}

bool GetProcessUptime(DWORD processId, int* days, int* hours, int* minutes, int* seconds) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return false;
  FILETIME created, exited, kernel, user, now;
  const bool known = GetProcessTimes(process, &created, &exited, &kernel, &user) != FALSE;
  CloseHandle(process);
  if (!known) return false;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG units = FileTimeUnits(now) > FileTimeUnits(created) ? FileTimeUnits(now) - FileTimeUnits(created) : 0;
  const ULONGLONG total = units / kFileTimeUnitsPerSecond;
  *days = static_cast<int>(total / 86400);
  *hours = static_cast<int>(total / 3600 % 24);
  *minutes = static_cast<int>(total / 60 % 60);
  *seconds = static_cast<int>(total % 60);
  return true;
}

bool KillProcessesByPath(const wchar_t* path) {
  bool found = false;
  ForEachProcess([&](const PROCESSENTRY32W& entry) {
    wchar_t image[MAX_PATH] = {};
    if (!GetProcessImagePath(entry.th32ProcessID, image) || _wcsicmp(image, path) != 0) return true;
    found = true;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (process) {
      TerminateProcess(process, 0);
      CloseHandle(process);
    }
    return true;
  });
  return found;
}

bool TerminateProcessById(DWORD processId) {
  EnableDebugPrivilege();
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
  if (!process) return false;
  const bool terminated = TerminateProcess(process, 0) != FALSE;
  CloseHandle(process);
  return terminated;
}

bool EnableDebugPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool enabled = LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid) &&
                 AdjustTokenPrivileges(token, FALSE, &privileges, sizeof(privileges), nullptr, nullptr);
  enabled = enabled && GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled;
}

bool IsUserInAdminGroup() {
  // Without a split token the process's own token tells the membership.
  return IsAdministratorsMember();
}

bool IsRunAsAdmin() { return IsAdministratorsMember(); }

bool IsProcessElevated() {
  HANDLE token = OpenOwnToken();
  if (!token) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD returned = 0;
  const bool known = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &returned) != FALSE;
  CloseHandle(token);
  return known && elevation.TokenIsElevated != 0;
}

bool IsElevationLimited() {
  HANDLE token = OpenOwnToken();
  if (!token) return false;
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD returned = 0;
  const bool known = GetTokenInformation(token, TokenElevationType, &type, sizeof(type), &returned) != FALSE;
  CloseHandle(token);
  if (!known || type != TokenElevationTypeLimited) return false;
  printf("Elevation Type = TokenElevationTypeLimited\n");
  return true;
}

void NewGuidText(wchar_t* out) {
  GUID guid = {};
  CoCreateGuid(&guid);
  swprintf_s(out, 33, L"%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2, guid.Data3,
             guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
             guid.Data4[7]);
}

bool NewGuidTextA(char* out, int size) {
  if (!out || size < 32) return false;
  wchar_t text[33] = {};
  NewGuidText(text);
  for (int i = 0; i < 32; ++i) out[i] = static_cast<char>(text[i]);
  if (size > 32) out[32] = '\0';
  return true;
}

int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return 0;
}

int HexPairValue(wchar_t high, wchar_t low) { return 16 * HexDigitValue(high) + HexDigitValue(low); }

bool IsNumberText(const wchar_t* text) {
  if (!text || !*text) return false;
  while (*text == L' ' || *text == L'+' || *text == L'-') ++text;
  for (; *text; ++text) {
    if (*text < L'0' || *text > L'9') return false;
  }
  return true;
}

void ReplaceCharW(wchar_t* text, wchar_t from, wchar_t to) {
  for (; text && *text; ++text) {
    if (*text == from) *text = to;
  }
}

void ReplaceCharA(char* text, char from, char to) {
  for (; text && *text; ++text) {
    if (*text == from) *text = to;
  }
}

void ToLowerA(char* text) {
  for (; text && *text; ++text) *text = static_cast<char>(tolower(static_cast<unsigned char>(*text)));
}

void ToUpperA(char* text) {
  for (; text && *text; ++text) *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

void SplitStringA(const char* text, char separator, std::vector<std::string>& pieces) {
  std::string piece;
  for (; text && *text; ++text) {
    if (*text == separator) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += *text;
    }
  }
  pieces.push_back(piece);
}

void SplitStringW(const wchar_t* text, wchar_t separator, std::vector<std::wstring>& pieces) {
  std::wstring piece;
  for (; text && *text; ++text) {
    if (*text == separator) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += *text;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
}
