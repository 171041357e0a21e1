// A Win32 mutex: owned by one thread at a time, recursively. A mutex whose
// owner ends is abandoned; the next wait gets it with WAIT_ABANDONED.
// State is guarded by qw::WaitMutex().
#pragma once

#include <memory>

#include "NamedMutexLock.h"
#include "qw/KernelObject.h"

namespace qw {

class MutexObject : public KernelObject, public std::enable_shared_from_this<MutexObject> {
 public:
  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD threadId) const override { return owner_ == 0 || owner_ == threadId; }
  bool Acquire(DWORD threadId) override;
  // Keeps the mutex on the list of the calling thread, which abandons what it
  // still owns when it ends.
  void OnAcquiredByCurrentThread() override;

  // False when `threadId` does not own the mutex. Hands the mutex to the
  // oldest wait for it when it becomes free.
  bool Release(DWORD threadId);
  void AbandonIfOwnedBy(DWORD threadId);

  // Holds the per-user lock file of a named mutex while this process uses it.
  void KeepLock(std::unique_ptr<NamedMutexLock> lock) { lock_ = std::move(lock); }

 private:
  DWORD owner_ = 0;
  DWORD recursion_ = 0;
  bool abandoned_ = false;
  std::unique_ptr<NamedMutexLock> lock_;
};

}  // namespace qw
