#include "SemaphoreObject.h"

#include "qw/WaitCore.h"

namespace qw {

bool SemaphoreObject::Release(LONG count, LONG* previous) {
  std::lock_guard lock(WaitMutex());
  if (count <= 0 || count > maximum_ - count_) return false;
  if (previous) *previous = count_;
  count_ += count;
  SatisfyWaiters();
  return true;
}

}  // namespace qw
