#include "ThreadObject.h"

#include "qw/Platform.h"
#include "qw/WaitCore.h"
#include "win/kernel.h"

namespace qw {
namespace {

// Bound first on a thread, so destroyed after the thread's other
// thread-local objects: a waiter on the handle goes on only when they are gone.
struct ThreadBinding {
  std::shared_ptr<ThreadObject> thread;
  bool adopted = false;  // made for a thread that CreateThread did not start
  DWORD exitCode = 0;

  ~ThreadBinding() {
    if (thread) thread->Finish(exitCode);
  }
};

thread_local ThreadBinding t_binding;

}  // namespace

DWORD ThreadObject::Id() const {
  std::lock_guard lock(WaitMutex());
  return id_;
}

bool ThreadObject::IsFinished() const {
  std::lock_guard lock(WaitMutex());
  return finished_;
}

DWORD ThreadObject::ExitCode() const {
  std::lock_guard lock(WaitMutex());
  return finished_ ? exitCode_ : STILL_ACTIVE;
}

void ThreadObject::RunWhenResumed(DWORD threadId) {
  std::unique_lock lock(WaitMutex());
  id_ = threadId;
  WakeAllWaiters();
  WaitUntil(lock, kNoDeadline, [this] { return suspendCount_ == 0; });
}

void ThreadObject::WaitUntilStarted() {
  std::unique_lock lock(WaitMutex());
  WaitUntil(lock, kNoDeadline, [this] { return id_ != 0; });
}

DWORD ThreadObject::Resume() {
  std::lock_guard lock(WaitMutex());
  const DWORD previous = suspendCount_;
  if (suspendCount_ > 0 && --suspendCount_ == 0) WakeAllWaiters();
  return previous;
}

void ThreadObject::Finish(DWORD exitCode) {
  std::lock_guard lock(WaitMutex());
  exitCode_ = exitCode;
  finished_ = true;
  SatisfyWaiters();
}

std::shared_ptr<ThreadObject> ThreadObject::Current() {
  if (!t_binding.thread) {
    auto thread = std::make_shared<ThreadObject>(0);
    thread->id_ = CurrentThreadId();
    t_binding.thread = std::move(thread);
    t_binding.adopted = true;
  }
  return t_binding.thread;
}

bool ThreadObject::CurrentWasCreated() { return t_binding.thread && !t_binding.adopted; }

void ThreadObject::BindCurrent(std::shared_ptr<ThreadObject> thread) { t_binding.thread = std::move(thread); }

void ThreadObject::FinishCurrentAtExit(DWORD exitCode) { t_binding.exitCode = exitCode; }

}  // namespace qw
