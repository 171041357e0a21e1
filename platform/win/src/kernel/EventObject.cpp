#include "EventObject.h"

#include <algorithm>

#include "qw/WaitCore.h"

namespace qw {

void EventObject::Acquire(DWORD threadId) {
  if (pulseReleases_ > 0 && !signaled_) {
    --pulseReleases_;
    return;
  }
  if (!manualReset_) signaled_ = false;
}

void EventObject::Set() {
  std::lock_guard lock(WaitMutex());
  signaled_ = true;
  WakeAllWaiters();
}

void EventObject::Reset() {
  std::lock_guard lock(WaitMutex());
  signaled_ = false;
}

// Releases the threads waiting right now (one for an auto-reset event) and
// leaves the event non-signalled.
void EventObject::Pulse() {
  std::lock_guard lock(WaitMutex());
  signaled_ = false;
  pulseReleases_ = manualReset_ ? waiters_ : std::min(waiters_, 1);
  if (pulseReleases_ > 0) WakeAllWaiters();
}

void EventObject::RemoveWaiter() {
  --waiters_;
  pulseReleases_ = std::min(pulseReleases_, waiters_);
}

}  // namespace qw
