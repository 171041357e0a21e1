// Kernel objects and the handle table. A HANDLE is a number that is never
// reused, so a stale handle finds nothing instead of another object.
#pragma once

#include <memory>

#include "win/base.h"

namespace qw {

struct WaitBlock;

class KernelObject {
 public:
  virtual ~KernelObject() = default;

  // The waitable interface; called with WaitMutex() held.
  virtual bool IsWaitable() const { return false; }
  virtual bool IsSignaledFor(DWORD threadId) const { return false; }
  // A wait that this object satisfied consumes it (auto-reset event, mutex
  // ownership), possibly on another thread's behalf. True when the object was
  // a mutex left by a thread that ended while owning it.
  virtual bool Acquire(DWORD threadId) { return false; }
  // Called on the waiting thread after its wait acquired the object.
  virtual void OnAcquiredByCurrentThread() {}
  // Called when the last handle to the object closes.
  virtual void OnLastHandleClosed() {}

  // With WaitMutex() held, after the object became signalled: completes the
  // registered waits it can satisfy now, oldest first, and wakes their threads.
  void SatisfyWaiters();

  // The waits registered on this object, oldest first; guarded by WaitMutex().
  WaitBlock* firstWaiter = nullptr;
  WaitBlock* lastWaiter = nullptr;
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes the entry; false for an unknown handle.
bool CloseHandleEntry(HANDLE handle);
// A second handle to the same object.
HANDLE DuplicateHandleEntry(HANDLE handle);

}  // namespace qw
