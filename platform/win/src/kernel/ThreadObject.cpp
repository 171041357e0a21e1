#include "ThreadObject.h"

#include <pthread.h>

#include <climits>
#include <cstdlib>

#include "qw/Platform.h"
#include "qw/WaitCore.h"
#include "win/kernel.h"

namespace qw {
namespace {

struct ThreadBinding {
  std::shared_ptr<ThreadObject> thread;
  bool adopted = false;  // made for a thread that CreateThread did not start
  DWORD exitCode = 0;
  // The last round is left to the runtime's own teardown of the thread (the
  // sanitizers end their record of it there).
  int roundsLeft = PTHREAD_DESTRUCTOR_ITERATIONS - 1;
};

// The binding is a key's value, so the thread is finished from the key's
// destructor: those run after every thread-local object of the thread is
// destroyed. It puts itself back for later rounds, so the other keys'
// destructors (the per-thread state of outside libraries) have run too. Only
// then may a waiter on the handle go on.
__attribute__((tls_model("initial-exec"))) thread_local ThreadBinding* t_binding = nullptr;

void FinishAfterLastDestructors(void* raw);

pthread_key_t BindingKey() {
  static const pthread_key_t key = [] {
    pthread_key_t made;
    if (pthread_key_create(&made, FinishAfterLastDestructors) != 0) std::abort();
    return made;
  }();
  return key;
}

void FinishAfterLastDestructors(void* raw) {
  auto* binding = static_cast<ThreadBinding*>(raw);
  if (--binding->roundsLeft > 0) {
    pthread_setspecific(BindingKey(), binding);
    return;
  }
  std::shared_ptr<ThreadObject> thread = std::move(binding->thread);
  const DWORD exitCode = binding->exitCode;
  delete binding;
  t_binding = nullptr;
  ThreadObject::Finish(std::move(thread), exitCode);
}

void BindThread(std::shared_ptr<ThreadObject> thread, bool adopted) {
  auto* binding = new ThreadBinding{std::move(thread), adopted};
  pthread_setspecific(BindingKey(), binding);
  t_binding = binding;
}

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

void ThreadObject::Finish(std::shared_ptr<ThreadObject> thread, DWORD exitCode) {
  std::lock_guard lock(WaitMutex());
  thread->exitCode_ = exitCode;
  thread->finished_ = true;
  thread->SatisfyWaiters();
  thread.reset();
}

std::shared_ptr<ThreadObject> ThreadObject::Current() {
  if (!t_binding) {
    auto thread = std::make_shared<ThreadObject>(0);
    thread->id_ = CurrentThreadId();
    BindThread(std::move(thread), true);
  }
  return t_binding->thread;
}

bool ThreadObject::CurrentWasCreated() { return t_binding && !t_binding->adopted; }

void ThreadObject::BindCurrent(std::shared_ptr<ThreadObject> thread) { BindThread(std::move(thread), false); }

void ThreadObject::FinishCurrentAtExit(DWORD exitCode) { t_binding->exitCode = exitCode; }

}  // namespace qw
