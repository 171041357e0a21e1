#include "EventObject.h"

#include "qw/WaitCore.h"

namespace qw {

bool EventObject::Acquire(DWORD threadId) {
  if (!manualReset_) signaled_.store(false, std::memory_order_relaxed);
  return false;
}

// An auto-reset event goes to the oldest wait it can satisfy; it stays
// signalled when no wait takes it.
void EventObject::Set() {
  if (signaled_.exchange(true, std::memory_order_acq_rel)) return;
  std::lock_guard lock(WaitMutex());
  SatisfyWaiters();
}

void EventObject::Reset() {
  std::lock_guard lock(WaitMutex());
  signaled_ = false;
}

// Releases the threads waiting right now that the event satisfies (one for an
// auto-reset event) and leaves the event non-signalled.
void EventObject::Pulse() {
  std::lock_guard lock(WaitMutex());
  signaled_ = true;
  SatisfyWaiters();
  signaled_ = false;
}

}  // namespace qw
