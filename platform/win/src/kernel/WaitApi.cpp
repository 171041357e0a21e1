#include "qw/Platform.h"
#include "qw/WaitCore.h"
#include "qw/Waits.h"
#include "win/kernel.h"

namespace {

// Wait-all with a mutex in the set reports WAIT_ABANDONED_0 when one of the
// acquired mutexes was abandoned.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<qw::KernelObject>> objects;
  if (!qw::ResolveWaitables(handles, count, objects)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  const DWORD threadId = qw::CurrentThreadId();
  const uint64_t deadline = qw::DeadlineAfter(timeoutMs);
  std::unique_lock lock(qw::WaitMutex());
  qw::WaiterScope waiting(objects);
  int index = -1;
  bool abandoned = false;
  qw::WaitUntil(lock, deadline, [&] {
    index = qw::TryAcquireWaitables(objects, waitAll, threadId, &abandoned);
    return index >= 0;
  });
  if (index < 0) return WAIT_TIMEOUT;
  return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(index);
}

}  // namespace

WIN_EXTERN_C_BEGIN

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForObjects(1, &hHandle, false, dwMilliseconds);
}

DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable) {
  return WaitForObjects(1, &hHandle, false, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  return WaitForObjects(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                      BOOL bAlertable) {
  return WaitForObjects(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}

WIN_EXTERN_C_END
