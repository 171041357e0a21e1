/*
 * Lets a caller open another process by id and ask for its image path and its times. OpenProcess
 * checks the id against /proc, pins the process with a pidfd and registers a ProcessObject for it.
 * The query calls take such a handle, or a pseudo handle, back to its ProcessObject and read /proc
 * afresh through InfoOf, so nothing is cached between calls. Failures set the last error through
 * Fail and return the value that the particular call uses for failure.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include <cwchar>

#include <psapi.h>

#include "CivilTime.h"
#include "ProcessInfo.h"
#include "ProcessObject.h"
#include "PseudoHandles.h"
#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// Empty for a handle that is no process and for pid 0, which ProcessObject::Recorded uses for a
// start that made no real process. It is also empty when /proc no longer has the process, so
// callers report an ended and reaped process as an invalid handle.
std::optional<qw::ProcessInfo> InfoOf(HANDLE process) {
  auto object = std::dynamic_pointer_cast<qw::ProcessObject>(qw::ResolveHandle(process));
  if (!object || object->Pid() == 0) return std::nullopt;
  return qw::ReadProcessInfo(static_cast<pid_t>(object->Pid()));
}

FILETIME FileTimeFromMs(uint64_t ms, bool sinceEpoch) {
  // A FILETIME counts units of 100 ns, 10000 to the millisecond: 1500 ms of CPU time becomes
  // 15000000 units. Durations stay as they are; only points in time are shifted from the Unix
  // epoch to the FILETIME epoch.
  const uint64_t units = ms * 10000;
  return qw::MakeFileTime(sinceEpoch ? units + qw::kFileTimeUnixEpoch : units);
}

}  // namespace

WIN_EXTERN_C_BEGIN

// A process of another user is refused, as the system refuses a caller
// without rights over it; an id that names no process is a bad parameter.
HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId) {
  const auto pid = static_cast<pid_t>(dwProcessId);
  // The caller's own id yields the shared Self object, which needs no pidfd and no ownership
  // check.
  if (pid == ::getpid()) return qw::RegisterHandle(qw::ProcessObject::Self());
  const auto info = qw::ReadProcessInfo(pid);
  if (!info) return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
  if (info->owner != ::getuid()) return Fail<HANDLE>(ERROR_ACCESS_DENIED, nullptr);
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
  const bool watch = (dwDesiredAccess & SYNCHRONIZE) != 0;
  // The object takes over pidfd and closes it in its destructor. Without SYNCHRONIZE no watcher
  // thread is started, so a wait on the handle would not see the process end.
  return qw::RegisterHandle(qw::ProcessObject::Opened(pid, pidfd, watch));
}

BOOL WINAPI QueryFullProcessImageNameW(HANDLE hProcess, DWORD dwFlags, LPWSTR lpExeName, PDWORD lpdwSize) {
  if (!lpExeName || !lpdwSize) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const auto info = InfoOf(hProcess);
  if (!info) return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (info->imagePath.empty()) return Fail<BOOL>(ERROR_ACCESS_DENIED, FALSE);
  const std::wstring path = qw::Utf8ToWide(info->imagePath);
  // The size passed in must cover the terminator, but the size handed back leaves it out: a path
  // of 10 characters needs 11 and reports 10.
  if (path.size() + 1 > *lpdwSize) return Fail<BOOL>(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::wmemcpy(lpExeName, path.c_str(), path.size() + 1);
  *lpdwSize = static_cast<DWORD>(path.size());
  return TRUE;
}

DWORD WINAPI GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  // Only the null module, meaning the program's own image, can be answered.
  if (hModule) return Fail<DWORD>(ERROR_INVALID_HANDLE, 0);
  if (!lpFilename || nSize == 0) return Fail<DWORD>(ERROR_INVALID_PARAMETER, 0);
  const auto info = InfoOf(hProcess);
  if (!info) return Fail<DWORD>(ERROR_INVALID_HANDLE, 0);
  if (info->imagePath.empty()) return Fail<DWORD>(ERROR_ACCESS_DENIED, 0);
  const std::wstring path = qw::Utf8ToWide(info->imagePath);
  // A short buffer truncates instead of failing: with nSize 5 a longer path gives 4 characters and
  // a terminator, and 4 is returned. nSize is at least 1 here, so the subtraction cannot wrap.
  const size_t copied = std::min<size_t>(path.size(), nSize - 1);
  std::wmemcpy(lpFilename, path.c_str(), copied);
  lpFilename[copied] = L'\0';
  return static_cast<DWORD>(copied);
}

// Creation time to the clock tick of the system's start-up records; the exit
// time stays zero.
BOOL WINAPI GetProcessTimes(HANDLE hProcess, LPFILETIME lpCreationTime, LPFILETIME lpExitTime,
                            LPFILETIME lpKernelTime, LPFILETIME lpUserTime) {
  if (!lpCreationTime || !lpExitTime || !lpKernelTime || !lpUserTime) {
    return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  }
  const auto info = InfoOf(hProcess);
  if (!info) return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  *lpCreationTime = FileTimeFromMs(info->startUnixMs, true);
  *lpExitTime = FILETIME{};
  *lpKernelTime = FileTimeFromMs(info->kernelMs, false);
  *lpUserTime = FileTimeFromMs(info->userMs, false);
  return TRUE;
}

WIN_EXTERN_C_END
