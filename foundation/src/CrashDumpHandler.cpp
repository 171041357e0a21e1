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

char g_szApplicationName[MAX_PATH] = "Application";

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

bool MakeDumpPath(const wchar_t* dumpFolder, wchar_t* path) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return swprintf_s(path, MAX_PATH, L"%s%S_%04d_%02d_%02d %02d-%02d-%02d.dmp", dumpFolder, g_szApplicationName,
                    now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond) > 0;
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
  strcpy_s(g_szApplicationName, MAX_PATH, applicationName ? applicationName : "Application");
  SetUnhandledExceptionFilter(&CrashDumpHandler::OnUnhandledException);
  return handler;
}

LONG WINAPI CrashDumpHandler::OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  wchar_t executableFolder[MAX_PATH] = {};
  if (!GetExecutableFolder(executableFolder)) executableFolder[0] = 0;
  const MiniDumpWriteDumpFunction writeDump = FindDumpWriter(LoadDumpLibrary(executableFolder));
  if (!writeDump) return EXCEPTION_CONTINUE_SEARCH;
  wchar_t dumpFolder[MAX_PATH];
  ChooseDumpFolder(executableFolder, dumpFolder);
  wchar_t path[MAX_PATH];
  if (MakeDumpPath(dumpFolder, path)) WriteDump(writeDump, path, pointers);
  return EXCEPTION_CONTINUE_SEARCH;
}
