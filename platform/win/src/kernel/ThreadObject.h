// A thread as a kernel object: waitable, signalled when the thread has ended.
// State is guarded by qw::WaitMutex().
#pragma once

#include <memory>

#include "qw/KernelObject.h"

namespace qw {

class ThreadObject : public KernelObject {
 public:
  explicit ThreadObject(DWORD suspendCount) : suspendCount_(suspendCount) {}

  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD threadId) const override { return finished_; }

  // These take WaitMutex() themselves.
  DWORD Id() const;
  bool IsFinished() const;
  DWORD ExitCode() const;  // STILL_ACTIVE while running
  // Called on the new thread: publishes its id, then waits while suspended.
  void RunWhenResumed(DWORD threadId);
  void WaitUntilStarted();
  // Returns the previous suspend count.
  DWORD Resume();
  // Signals the thread and drops the thread's own reference before any
  // waiter can run, so nothing of the thread is left once a wait on it returns.
  static void Finish(std::shared_ptr<ThreadObject> thread, DWORD exitCode);

  // The object of the calling thread; made on first use for threads that
  // were not started through CreateThread.
  static std::shared_ptr<ThreadObject> Current();
  static void BindCurrent(std::shared_ptr<ThreadObject> thread);
  // The bound thread is finished with this code once its thread-local
  // objects are destroyed.
  static void FinishCurrentAtExit(DWORD exitCode);
  // True on a thread started through CreateThread.
  static bool CurrentWasCreated();

 private:
  DWORD id_ = 0;
  DWORD suspendCount_;
  DWORD exitCode_ = 0;
  bool finished_ = false;
};

// Thrown by ExitThread on a thread started through CreateThread and caught at
// the thread's entry, so the thread's destructors run.
struct ThreadExitRequest {
  DWORD exitCode;
};

}  // namespace qw
