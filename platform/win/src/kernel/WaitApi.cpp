#include "qw/Platform.h"
#include "qw/WaitCore.h"
#include "qw/Waits.h"
#include "win/kernel.h"

namespace {

DWORD WaitResult(int index, bool abandoned) {
  if (index < 0) return WAIT_TIMEOUT;
  return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(index);
}

// A wait that can be satisfied at once reads no clock and registers nothing.
// Wait-all with a mutex in the set reports WAIT_ABANDONED_0 when one of the
// acquired mutexes was abandoned.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  qw::WaitObjects objects;
  if (!objects.Resolve(handles, count)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  const DWORD threadId = qw::CurrentThreadId();
  std::unique_lock lock(qw::WaitMutex());
  bool abandoned = false;
  int index = qw::TryAcquireWaitables(objects.Data(), count, waitAll, threadId, &abandoned);
  if (index < 0 && timeoutMs != 0) {
    const uint64_t deadline = qw::DeadlineAfter(timeoutMs);
    qw::WaitRecord record(false);
    qw::ObjectWaitScope registered(record, objects, waitAll, threadId);
    while (!record.satisfied && !qw::DeadlinePassed(deadline)) qw::SleepOnce(lock, record, deadline);
    index = record.index;
    abandoned = record.abandoned;
  }
  qw::NoteAcquired(objects.Data(), count, index, waitAll);
  return WaitResult(index, abandoned);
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
