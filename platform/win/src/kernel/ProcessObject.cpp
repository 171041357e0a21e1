/*
 * Tracks the end of a process in one of two ways and wakes waiters when it comes. A child from
 * Watch is collected by a detached thread in Reap; a process from Opened cannot be waited for with
 * waitpid, so its pidfd is polled instead. Both threads set finished_ and call SatisfyWaiters
 * under WaitMutex(), the lock that ExitCode and Terminate also take.
 */
#include "ProcessObject.h"

#include "qw/ThreadNames.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>
#include <thread>

#include "qw/WaitCore.h"
#include "win/kernel.h"

namespace qw {

std::shared_ptr<ProcessObject> ProcessObject::Watch(pid_t pid) {
  std::shared_ptr<ProcessObject> process(new ProcessObject(pid, true));
  // The lambda holds a share, so the object outlives its last handle until the child has been
  // reaped; otherwise the child would stay a zombie.
  std::thread([process] { process->Reap(); }).detach();
  return process;
}

std::shared_ptr<ProcessObject> ProcessObject::Recorded() {
  std::shared_ptr<ProcessObject> process(new ProcessObject(0, false));
  process->finished_ = true;
  return process;
}

std::shared_ptr<ProcessObject> ProcessObject::Self() {
  static const std::shared_ptr<ProcessObject> self(new ProcessObject(::getpid(), false));
  return self;
}

std::shared_ptr<ProcessObject> ProcessObject::Opened(pid_t pid, int pidfd, bool watch) {
  std::shared_ptr<ProcessObject> process(new ProcessObject(pid, false, pidfd));
  if (watch) {
    // The watcher gets its own descriptor, because the destructor closes pidfd_ while the thread
    // may still be polling. It holds only a weak reference, so watching does not keep the object
    // alive.
    const int watched = ::fcntl(pidfd, F_DUPFD_CLOEXEC, 0);
    if (watched >= 0) std::thread(WatchOpened, std::weak_ptr<ProcessObject>(process), watched).detach();
  }
  return process;
}

ProcessObject::~ProcessObject() {
  if (pidfd_ >= 0) ::close(pidfd_);
}

DWORD ProcessObject::ExitCode() const {
  std::lock_guard lock(WaitMutex());
  // The poll lets an opened process without a watcher, whose finished_ stays false, still stop
  // reporting STILL_ACTIVE.
  return finished_ || PidfdSignalled() ? exitCode_ : STILL_ACTIVE;
}

bool ProcessObject::Terminate(UINT exitCode) {
  std::lock_guard lock(WaitMutex());
  if ((!child_ && pidfd_ < 0) || finished_) return false;
  if (pidfd_ >= 0) {
    if (PidfdSignalled()) return false;
    if (::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) != 0) return false;
    exitCode_ = exitCode;
    return true;
  }
  // The first caller's code wins, and terminated_ stops Reap from replacing it with the 137 that
  // SIGKILL (128 + 9) would give.
  if (!terminated_) exitCode_ = exitCode;
  terminated_ = true;
  return ::kill(pid_, SIGKILL) == 0;
}

bool ProcessObject::PidfdSignalled() const {
  if (pidfd_ < 0) return false;
  pollfd entry{pidfd_, POLLIN, 0};
  // A pidfd becomes readable when its process ends; the zero timeout makes this a check that does
  // not block, as callers hold WaitMutex().
  return ::poll(&entry, 1, 0) == 1;
}

// Polls in slices so that the thread ends soon after the object is gone.
void ProcessObject::WatchOpened(std::weak_ptr<ProcessObject> weak, int pidfd) {
  constexpr int kSliceMs = 200;
  pollfd entry{pidfd, POLLIN, 0};
  while (::poll(&entry, 1, kSliceMs) == 0) {
    if (weak.expired()) break;
  }
  ::close(pidfd);
  auto process = weak.lock();
  if (!process) return;
  std::lock_guard lock(WaitMutex());
  process->finished_ = true;
  process->SatisfyWaiters();
}

void ProcessObject::Reap() {
  qw::NameCurrentThread("reaper");
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  std::lock_guard lock(WaitMutex());
  if (!terminated_) {
    if (result == pid_ && WIFEXITED(status)) {
      exitCode_ = static_cast<DWORD>(WEXITSTATUS(status));
    } else if (result == pid_ && WIFSIGNALED(status)) {
      // A child ended by a signal gets the code a shell would show: SIGSEGV, 11, becomes 139.
      exitCode_ = 128u + static_cast<DWORD>(WTERMSIG(status));
    }
  }
  finished_ = true;
  SatisfyWaiters();
}

}  // namespace qw
