#include "qw/WaitCore.h"

#include <chrono>
#include <condition_variable>

#include "qw/Clock.h"

namespace qw {
namespace {

// Both live for the whole process: libraries unloaded at exit still wait and
// signal while their static objects are destroyed.
std::condition_variable& WaitCondition() {
  static auto* cv = new std::condition_variable;
  return *cv;
}

}  // namespace

std::mutex& WaitMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

void WakeAllWaiters() { WaitCondition().notify_all(); }

uint64_t DeadlineAfter(DWORD timeoutMs) {
  if (timeoutMs == INFINITE) return kNoDeadline;
  return ClockNowMs() + timeoutMs;
}

bool WaitUntil(std::unique_lock<std::mutex>& lock, uint64_t deadline, const std::function<bool()>& ready) {
  auto& cv = WaitCondition();
  while (!ready()) {
    const uint64_t now = ClockNowMs();
    if (deadline != kNoDeadline && now >= deadline) return false;
    if (deadline == kNoDeadline || ClockIsManual()) {
      cv.wait(lock);
    } else {
      cv.wait_for(lock, std::chrono::milliseconds(deadline - now));
    }
  }
  return true;
}

}  // namespace qw
