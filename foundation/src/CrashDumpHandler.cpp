#include "CrashDumpHandler.h"

#include <dbghelp.h>

#include <cstring>

namespace {

typedef BOOL(WINAPI* MiniDumpWriteDumpFunction)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION,
                                                PMINIDUMP_CALLBACK_INFORMATION);

const wchar_t kDumpLibrary[] = L"DBGHELP.DLL";
const char kDumpFunction[] = "MiniDumpWriteDump";

// Everything the filter needs, worked out when the handler is installed: the
// filter runs inside a crash and may only format into buffers it owns and
// write the dump.
struct DumpTarget {
  MiniDumpWriteDumpFunction writeDump = nullptr;
  wchar_t pathPrefix[MAX_PATH] = {};  // "<folder>Mdump\<application>_"
  LONGLONG localOffset = 0;           // local time minus UTC, in 100 ns units
};

DumpTarget g_target;

// The executable's folder with its trailing separator; false when unknown.
bool GetExecutableFolder(wchar_t* folder) {
  const DWORD length = GetModuleFileNameW(nullptr, folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  wchar_t* separator = std::wcsrchr(folder, L'\\');
  wchar_t* slash = std::wcsrchr(folder, L'/');
  if (slash > separator) separator = slash;
  if (!separator) return false;
  separator[1] = 0;
  return true;
}

HMODULE LoadDumpLibrary(const wchar_t* executableFolder) {
  HMODULE library = nullptr;
  if (*executableFolder) {
    wchar_t path[MAX_PATH];
    if (swprintf_s(path, MAX_PATH, L"%s%s", executableFolder, kDumpLibrary) > 0) library = LoadLibraryW(path);
  }
  return library ? library : LoadLibraryW(kDumpLibrary);
}

// The library's export, else the one the process itself carries.
MiniDumpWriteDumpFunction FindDumpWriter(HMODULE library) {
  FARPROC function = library ? GetProcAddress(library, kDumpFunction) : nullptr;
  if (!function) function = GetProcAddress(GetModuleHandleW(nullptr), kDumpFunction);
  return reinterpret_cast<MiniDumpWriteDumpFunction>(reinterpret_cast<void*>(function));
}

void ChooseDumpFolder(const wchar_t* executableFolder, wchar_t* dumpFolder) {
  if (*executableFolder && swprintf_s(dumpFolder, MAX_PATH, L"%sMdump\\", executableFolder) > 0) {
    CreateDirectoryW(dumpFolder, nullptr);
    return;
  }
  const DWORD length = GetTempPathW(MAX_PATH, dumpFolder);
  if (length == 0 || length >= MAX_PATH) wcscpy_s(dumpFolder, MAX_PATH, L"c:\\temp\\");
}

LONGLONG FileTimeUnits(const FILETIME& time) {
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Local time minus UTC, to the minute, as it stands now.
LONGLONG CurrentLocalOffset() {
  constexpr LONGLONG kUnitsPerMinute = 600000000;
  SYSTEMTIME local, utc;
  GetLocalTime(&local);
  GetSystemTime(&utc);
  FILETIME localFile, utcFile;
  if (!SystemTimeToFileTime(&local, &localFile) || !SystemTimeToFileTime(&utc, &utcFile)) return 0;
  const LONGLONG difference = FileTimeUnits(localFile) - FileTimeUnits(utcFile);
  const LONGLONG rounding = difference < 0 ? -kUnitsPerMinute / 2 : kUnitsPerMinute / 2;
  return (difference + rounding) / kUnitsPerMinute * kUnitsPerMinute;
}

void PrepareDumpTarget(const char* applicationName) {
  wchar_t executableFolder[MAX_PATH] = {};
  if (!GetExecutableFolder(executableFolder)) executableFolder[0] = 0;
  DumpTarget target;
  target.writeDump = FindDumpWriter(LoadDumpLibrary(executableFolder));
  wchar_t dumpFolder[MAX_PATH];
  ChooseDumpFolder(executableFolder, dumpFolder);
  if (swprintf_s(target.pathPrefix, MAX_PATH, L"%s%S_", dumpFolder, applicationName) <= 0) target.writeDump = nullptr;
  target.localOffset = CurrentLocalOffset();
  g_target = target;
}

// Appends a number of the given width with leading zeros; false when it does not fit.
bool AppendNumber(wchar_t* path, size_t& length, unsigned number, int width) {
  if (length + static_cast<size_t>(width) >= MAX_PATH) return false;
  for (int i = width - 1; i >= 0; --i) {
    path[length + static_cast<size_t>(i)] = static_cast<wchar_t>(L'0' + number % 10);
    number /= 10;
  }
  length += static_cast<size_t>(width);
  return true;
}

bool AppendText(wchar_t* path, size_t& length, const wchar_t* text) {
  for (; *text; ++text) {
    if (length + 1 >= MAX_PATH) return false;
    path[length++] = *text;
  }
  return true;
}

// "<prefix>YYYY_MM_DD hh-mm-ss.dmp" in local time, without allocating.
bool MakeDumpPath(wchar_t* path) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto local = static_cast<ULONGLONG>(FileTimeUnits(now) + g_target.localOffset);
  const FILETIME localFile = {static_cast<DWORD>(local), static_cast<DWORD>(local >> 32)};
  SYSTEMTIME time;
  if (!FileTimeToSystemTime(&localFile, &time)) return false;
  size_t length = 0;
  const bool built = AppendText(path, length, g_target.pathPrefix) && AppendNumber(path, length, time.wYear, 4) &&
                     AppendText(path, length, L"_") && AppendNumber(path, length, time.wMonth, 2) &&
                     AppendText(path, length, L"_") && AppendNumber(path, length, time.wDay, 2) &&
                     AppendText(path, length, L" ") && AppendNumber(path, length, time.wHour, 2) &&
                     AppendText(path, length, L"-") && AppendNumber(path, length, time.wMinute, 2) &&
                     AppendText(path, length, L"-") && AppendNumber(path, length, time.wSecond, 2) &&
                     AppendText(path, length, L".dmp");
  path[length] = 0;
  return built;
}

void WriteDump(MiniDumpWriteDumpFunction writeDump, const wchar_t* path, EXCEPTION_POINTERS* pointers) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  MINIDUMP_EXCEPTION_INFORMATION exception = {GetCurrentThreadId(), pointers, FALSE};
  writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception, nullptr, nullptr);
  CloseHandle(file);
}

}  // namespace

CrashDumpHandler& CrashDumpHandler::Install(const char* applicationName) {
  static CrashDumpHandler handler;
  PrepareDumpTarget(applicationName ? applicationName : "Application");
  SetUnhandledExceptionFilter(&CrashDumpHandler::OnUnhandledException);
  return handler;
}

LONG WINAPI CrashDumpHandler::OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  wchar_t path[MAX_PATH];
  if (g_target.writeDump && MakeDumpPath(path)) WriteDump(g_target.writeDump, path, pointers);
  return EXCEPTION_CONTINUE_SEARCH;
}
