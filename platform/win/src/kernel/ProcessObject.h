// A started child process as a kernel object: waitable, signalled when the
// process has ended. A reaper thread collects its exit status.
// State is guarded by qw::WaitMutex().
#pragma once

#include <sys/types.h>

#include <memory>

#include "qw/KernelObject.h"

namespace qw {

class ProcessObject : public KernelObject {
 public:
  // A child that runs; its reaper starts at once.
  static std::shared_ptr<ProcessObject> Watch(pid_t pid);
  // A start that a launch hook took over: ended with code 0.
  static std::shared_ptr<ProcessObject> Recorded();
  // The calling process (never signalled).
  static std::shared_ptr<ProcessObject> Self();
  // Another process of the same user, pinned by a pidfd; `watch` makes it
  // signalled when the process ends.
  static std::shared_ptr<ProcessObject> Opened(pid_t pid, int pidfd, bool watch);
  ~ProcessObject() override;

  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD threadId) const override { return finished_; }

  DWORD Pid() const { return pid_; }
  // These take WaitMutex() themselves.
  DWORD ExitCode() const;  // STILL_ACTIVE while running
  // False when the process cannot be terminated (ended, or neither a child
  // nor opened).
  bool Terminate(UINT exitCode);

 private:
  explicit ProcessObject(pid_t pid, bool child, int pidfd = -1) : pid_(pid), child_(child), pidfd_(pidfd) {}
  void Reap();
  bool PidfdSignalled() const;
  static void WatchOpened(std::weak_ptr<ProcessObject> process, int pidfd);

  const pid_t pid_;
  const bool child_;
  const int pidfd_;
  bool finished_ = false;
  bool terminated_ = false;
  DWORD exitCode_ = 0;
};

}  // namespace qw
