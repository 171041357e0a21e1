// Kernel objects and the handle table. A HANDLE is a number that is never
// reused, so a stale handle finds nothing instead of another object.
#pragma once

#include <memory>

#include "win/base.h"

namespace qw {

class KernelObject {
 public:
  virtual ~KernelObject() = default;

  // The waitable interface; both are called with WaitMutex() held.
  virtual bool IsWaitable() const { return false; }
  virtual bool IsSignaledFor(DWORD threadId) const { return false; }
  // A wait that this object satisfied consumes it (auto-reset event, mutex ownership).
  virtual void Acquire(DWORD threadId) {}
  // Called when the last handle to the object closes.
  virtual void OnLastHandleClosed() {}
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
