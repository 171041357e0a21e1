#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "AnsiText.h"
#include "CommandLine.h"
#include "ProgramLauncher.h"
#include "PseudoHandles.h"
#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

constexpr INT_PTR kShellExecuteSucceeded = 42;
// How long the opener may take to say that nothing handles the target; an
// opener still running by then has handed it to a program.
constexpr DWORD kOpenerVerdictMs = 2000;
// xdg-open's exit status for a target that does not exist.
constexpr DWORD kOpenerTargetMissing = 2;

std::vector<std::string> ToUtf8(const std::vector<std::wstring>& items) {
  std::vector<std::string> converted;
  for (const auto& item : items) converted.push_back(qw::WideToUtf8(item));
  return converted;
}

std::vector<std::string> EnvironmentBlock(LPVOID block, bool unicode) {
  std::vector<std::string> entries;
  if (unicode) {
    for (auto* entry = static_cast<const wchar_t*>(block); *entry; entry += std::wcslen(entry) + 1) {
      entries.push_back(qw::WideToUtf8(entry));
    }
  } else {
    for (auto* entry = static_cast<const char*>(block); *entry; entry += std::strlen(entry) + 1) {
      entries.push_back(qw::WideToUtf8(qw::AnsiToWide(entry)));
    }
  }
  return entries;
}

// The program to start: the resolved file, or, when none is found, the mapped
// name, so that the start fails (or a launch hook sees what was asked for).
std::string ProgramFor(const std::wstring& name, bool searchAllowed) {
  std::string program = qw::ResolveProgram(name, searchAllowed);
  return program.empty() ? qw::ToNativePath(name) : program;
}

std::shared_ptr<qw::ProcessObject> Start(const qw::LaunchRequest& request,
                                          const std::vector<std::string>* environment) {
  DWORD error = ERROR_SUCCESS;
  auto process = qw::LaunchProgram(request, environment, error);
  if (!process) SetLastError(error);
  return process;
}

bool IsUrl(const std::wstring& target) {
  return target.find(L"://") != std::wstring::npos || target.rfind(L"mailto:", 0) == 0;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string ShellTargetPath(const std::wstring& file, LPCWSTR directory) {
  const std::string utf8 = qw::WideToUtf8(file);
  const bool relative = !utf8.empty() && utf8[0] != '/' && utf8[0] != '\\' && !(utf8.size() >= 2 && utf8[1] == ':');
  if (relative && directory && *directory) return qw::ToNativePath(std::wstring(directory) + L"/" + file);
  return qw::ToNativePath(utf8);
}

// The system's file manager, named without a folder.
bool IsFileManager(const std::wstring& file) {
  std::wstring name = file;
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  return name == L"explorer.exe" || name == L"explorer";
}

// The folder the file manager's parameters name: "/select,<file>" names the
// folder that holds the file.
std::wstring FileManagerFolder(std::wstring parameters) {
  parameters.erase(0, parameters.find_first_not_of(L' '));
  const std::wstring select = L"/select,";
  if (parameters.compare(0, select.size(), select) != 0) return parameters;
  std::wstring file = parameters.substr(select.size());
  const size_t separator = file.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring(L".") : file.substr(0, separator == 0 ? 1 : separator);
}

HINSTANCE ShellResult(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// Starts the desktop's opener on `target` and answers as the shell does: an
// opener that is missing or ends with an error means no program opens it.
HINSTANCE OpenWithDesktopOpener(qw::LaunchRequest request, const std::string& target) {
  request.program = ProgramFor(L"xdg-open", true);
  request.argv = {"xdg-open", target};
  auto process = Start(request, nullptr);
  if (!process) return ShellResult(SE_ERR_NOASSOC);
  const HANDLE handle = qw::RegisterHandle(process);
  DWORD exitCode = STILL_ACTIVE;
  if (WaitForSingleObject(handle, kOpenerVerdictMs) == WAIT_OBJECT_0) GetExitCodeProcess(handle, &exitCode);
  CloseHandle(handle);
  if (exitCode == 0 || exitCode == STILL_ACTIVE) return ShellResult(kShellExecuteSucceeded);
  return ShellResult(exitCode == kOpenerTargetMissing ? SE_ERR_FNF : SE_ERR_NOASSOC);
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                           LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                           BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                           LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
  if ((!lpApplicationName || !*lpApplicationName) && (!lpCommandLine || !*lpCommandLine)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::wstring> arguments =
      lpCommandLine && *lpCommandLine ? qw::SplitCommandLine(lpCommandLine) : std::vector<std::wstring>{};
  if (arguments.empty()) arguments.push_back(lpApplicationName);
  qw::LaunchRequest request;
  request.program = lpApplicationName && *lpApplicationName ? ProgramFor(lpApplicationName, false)
                                                            : ProgramFor(arguments[0], true);
  request.argv = ToUtf8(arguments);
  if (lpCurrentDirectory && *lpCurrentDirectory) request.directory = qw::ToNativePath(lpCurrentDirectory);
  std::vector<std::string> environment;
  if (lpEnvironment) environment = EnvironmentBlock(lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
  auto process = Start(request, lpEnvironment ? &environment : nullptr);
  if (!process) return FALSE;
  if (lpProcessInformation) {
    lpProcessInformation->hProcess = qw::RegisterHandle(process);
    lpProcessInformation->hThread = qw::RegisterHandle(process);  // the main thread ends with the process
    lpProcessInformation->dwProcessId = process->Pid();
    lpProcessInformation->dwThreadId = process->Pid();
  }
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  auto process = std::dynamic_pointer_cast<qw::ProcessObject>(qw::ResolveHandle(hProcess));
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpExitCode) *lpExitCode = process->ExitCode();
  return TRUE;
}

// Only processes that this process started can be terminated.
BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  if (hProcess == qw::kCurrentProcessHandle) ExitProcess(uExitCode);
  auto process = qw::LookupHandleAs<qw::ProcessObject>(hProcess);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!process->Terminate(uExitCode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetProcessId(HANDLE hProcess) {
  auto process = std::dynamic_pointer_cast<qw::ProcessObject>(qw::ResolveHandle(hProcess));
  if (!process) SetLastError(ERROR_INVALID_HANDLE);
  return process ? process->Pid() : 0;
}

void WINAPI ExitProcess(UINT uExitCode) { std::exit(static_cast<int>(uExitCode)); }

// An executable is run with its parameters as arguments; a document, a folder
// or a URL is opened with xdg-open, which may take up to two seconds to tell
// that nothing opens it.
HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd) {
  if (!lpFile || !*lpFile) return ShellResult(SE_ERR_FNF);
  const std::wstring verb = lpOperation && *lpOperation ? lpOperation : L"open";
  qw::LaunchRequest request;
  request.verb = qw::WideToUtf8(verb);
  if (lpDirectory && *lpDirectory) request.directory = qw::ToNativePath(lpDirectory);
  if (IsFileManager(lpFile)) {
    // It shows the folder its parameter names.
    if (!lpParameters || !*lpParameters) return ShellResult(SE_ERR_FNF);
    return OpenWithDesktopOpener(request, qw::ToNativePath(FileManagerFolder(lpParameters)));
  }
  const std::string target = IsUrl(lpFile) ? qw::WideToUtf8(lpFile) : ShellTargetPath(lpFile, lpDirectory);
  const bool runs = !IsUrl(lpFile) && IsExecutableFile(target) && verb != L"edit" && verb != L"explore";
  if (!runs) {
    if (!IsUrl(lpFile) && !Exists(target)) return ShellResult(SE_ERR_FNF);
    return OpenWithDesktopOpener(request, target);
  }
  request.program = target;
  request.argv.push_back(target);
  if (lpParameters && *lpParameters) {
    auto parameters = qw::SplitCommandLine(std::wstring(L"x ") + lpParameters);
    parameters.erase(parameters.begin());
    for (const auto& parameter : ToUtf8(parameters)) request.argv.push_back(parameter);
  }
  if (!Start(request, nullptr)) return ShellResult(SE_ERR_NOASSOC);
  return ShellResult(kShellExecuteSucceeded);
}

UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
  if (!lpCmdLine || !*lpCmdLine) return 0;
  const auto arguments = qw::SplitCommandLine(qw::AnsiToWide(lpCmdLine));
  qw::LaunchRequest request;
  request.program = ProgramFor(arguments[0], true);
  request.argv = ToUtf8(arguments);
  auto process = Start(request, nullptr);
  if (!process) return GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : 11;  // ERROR_BAD_FORMAT
  return 33;
}

WIN_EXTERN_C_END
