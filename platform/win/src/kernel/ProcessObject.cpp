#include "ProcessObject.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "qw/WaitCore.h"
#include "win/kernel.h"

namespace qw {

std::shared_ptr<ProcessObject> ProcessObject::Watch(pid_t pid) {
  std::shared_ptr<ProcessObject> process(new ProcessObject(pid, true));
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

DWORD ProcessObject::ExitCode() const {
  std::lock_guard lock(WaitMutex());
  return finished_ ? exitCode_ : STILL_ACTIVE;
}

bool ProcessObject::Terminate(UINT exitCode) {
  std::lock_guard lock(WaitMutex());
  if (!child_ || finished_) return false;
  if (!terminated_) exitCode_ = exitCode;
  terminated_ = true;
  return ::kill(pid_, SIGKILL) == 0;
}

void ProcessObject::Reap() {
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
      exitCode_ = 128u + static_cast<DWORD>(WTERMSIG(status));
    }
  }
  finished_ = true;
  WakeAllWaiters();
}

}  // namespace qw
