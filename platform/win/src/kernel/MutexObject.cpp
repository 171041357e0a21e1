#include "MutexObject.h"

#include <vector>

#include "qw/WaitCore.h"

namespace qw {
namespace {

// The mutexes the current thread has owned; when the thread ends, those it
// still owns become abandoned.
struct OwnedMutexes {
  std::vector<std::weak_ptr<MutexObject>> mutexes;
  DWORD threadId = 0;

  ~OwnedMutexes() {
    std::lock_guard lock(WaitMutex());
    for (auto& weak : mutexes) {
      if (auto mutex = weak.lock()) mutex->AbandonIfOwnedBy(threadId);
    }
  }
};

void RememberOwnership(const std::shared_ptr<MutexObject>& mutex, DWORD threadId) {
  thread_local OwnedMutexes owned;
  owned.threadId = threadId;
  std::erase_if(owned.mutexes, [](const auto& weak) { return weak.expired(); });
  owned.mutexes.push_back(mutex);
}

}  // namespace

bool MutexObject::Acquire(DWORD threadId) {
  const bool abandoned = abandoned_;
  abandoned_ = false;
  if (owner_ == threadId) {
    ++recursion_;
    return abandoned;
  }
  owner_ = threadId;
  recursion_ = 1;
  return abandoned;
}

void MutexObject::OnAcquiredByCurrentThread() {
  if (recursion_ == 1) RememberOwnership(shared_from_this(), owner_);
}

bool MutexObject::Release(DWORD threadId) {
  if (owner_ != threadId || owner_ == 0) return false;
  if (--recursion_ == 0) {
    owner_ = 0;
    SatisfyWaiters();
  }
  return true;
}

void MutexObject::AbandonIfOwnedBy(DWORD threadId) {
  if (owner_ != threadId || owner_ == 0) return;
  owner_ = 0;
  recursion_ = 0;
  abandoned_ = true;
  SatisfyWaiters();
}

}  // namespace qw
