#include "crash/CrashSignals.h"
#include "PseudoHandles.h"
#include "ThreadObject.h"
#include "win/kernel.h"

WIN_EXTERN_C_BEGIN

BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (qw::IsPseudoHandle(hObject) || qw::CloseCrashReportFile(hObject)) return TRUE;
  if (!qw::CloseHandleEntry(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// Handles are shared by the whole process, so only the current process may be
// the source and the target.
BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                            LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions) {
  if (hSourceProcessHandle != qw::kCurrentProcessHandle || hTargetProcessHandle != qw::kCurrentProcessHandle) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto object = qw::ResolveHandle(hSourceHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  HANDLE duplicate = qw::RegisterHandle(object);
  if (dwOptions & DUPLICATE_CLOSE_SOURCE) CloseHandle(hSourceHandle);
  if (lpTargetHandle) {
    *lpTargetHandle = duplicate;
  } else {
    qw::CloseHandleEntry(duplicate);
  }
  return TRUE;
}

WIN_EXTERN_C_END
