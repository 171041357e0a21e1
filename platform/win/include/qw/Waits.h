// Building blocks of the Win32 waits, for every wait function of the stand-in
// (WaitForMultipleObjects here, MsgWaitForMultipleObjects in the message system).
//
// A wait resolves its handles once, then, with WaitMutex() held, calls
// TryAcquireWaitables from the predicate it gives to WaitUntil:
//
//   std::vector<std::shared_ptr<qw::KernelObject>> objects;
//   if (!qw::ResolveWaitables(handles, count, objects)) -> WAIT_FAILED, ERROR_INVALID_HANDLE
//   std::unique_lock lock(qw::WaitMutex());
//   qw::WaiterScope waiting(objects);
//   int index = -1;
//   bool abandoned = false;
//   qw::WaitUntil(lock, qw::DeadlineAfter(timeout), [&] {
//     index = qw::TryAcquireWaitables(objects, waitAll, qw::CurrentThreadId(), &abandoned);
//     return index >= 0 || myOtherCondition();
//   });
#pragma once

#include <memory>
#include <vector>

#include "qw/KernelObject.h"
#include "win/base.h"

namespace qw {

// The kernel objects behind `handles`; the pseudo handles GetCurrentThread()
// and GetCurrentProcess() resolve too. False when a handle is unknown or its
// object cannot be waited on.
bool ResolveWaitables(const HANDLE* handles, DWORD count, std::vector<std::shared_ptr<KernelObject>>& objects);

// Call with WaitMutex() held. Wait-any: the lowest signalled index wins and
// only that object is acquired. Wait-all: when every object is signalled, all
// are acquired at once and 0 is returned. -1 when the wait is not satisfied
// (nothing is acquired then). `abandoned` tells whether an acquired mutex had
// been left by a thread that ended while owning it.
int TryAcquireWaitables(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, DWORD threadId,
                        bool* abandoned = nullptr);

// Marks the calling thread as waiting on `objects` for its lifetime, so that
// PulseEvent knows whom to release. Construct and destroy with WaitMutex() held.
class WaiterScope {
 public:
  explicit WaiterScope(const std::vector<std::shared_ptr<KernelObject>>& objects);
  ~WaiterScope();
  WaiterScope(const WaiterScope&) = delete;
  WaiterScope& operator=(const WaiterScope&) = delete;

 private:
  const std::vector<std::shared_ptr<KernelObject>>& objects_;
};

}  // namespace qw
