// The lock and wake-up mechanism shared by every waitable object of the
// stand-in: events, mutexes, threads, processes and the message queues.
//
// All waitable state is guarded by WaitMutex(). Every thread sleeps on a
// parker of its own, so a signal wakes only the threads it concerns: a kernel
// object completes the waits registered on it (qw/Waits.h), a message queue
// wakes its owner, and a change of any other state calls WakeAllWaiters(),
// which wakes the threads blocked in WaitUntil and in message waits. Threads
// marked for waking while the lock is held are woken once it is released.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "win/base.h"

namespace qw {

constexpr uint64_t kNoDeadline = UINT64_MAX;

namespace detail {
// Whether the calling thread holds WaitMutex(), and how many wake-ups it has
// marked to make once it releases it.
extern constinit __attribute__((tls_model("initial-exec"))) thread_local bool t_holdsWaitLock;
extern constinit __attribute__((tls_model("initial-exec"))) thread_local int t_markedWakeCount;
}  // namespace detail

// A futex lock taken and released inline: every message and every wait pass
// through it twice, so its uncontended path is one atomic operation each way.
class WaitLock {
 public:
  void lock() {
    if (!TryAcquire()) [[unlikely]] LockContended();
    detail::t_holdsWaitLock = true;
  }
  bool try_lock() {
    if (!TryAcquire()) return false;
    detail::t_holdsWaitLock = true;
    return true;
  }
  // Releases the lock, then wakes the threads the holder marked.
  void unlock() {
    detail::t_holdsWaitLock = false;
    if (detail::t_markedWakeCount != 0) [[unlikely]] {
      UnlockAndWakeMarked();
      return;
    }
    Release();
  }

 private:
  static constexpr uint32_t kFree = 0;
  static constexpr uint32_t kHeld = 1;
  static constexpr uint32_t kHeldWithSleepers = 2;

  bool TryAcquire() {
    uint32_t expected = kFree;
    return state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void Release() {
    if (state_.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) [[unlikely]] WakeOneLocker();
  }
  void LockContended();
  void WakeOneLocker();
  void UnlockAndWakeMarked();

  std::atomic<uint32_t> state_{kFree};
};

// Lives for the whole process, never destroyed: libraries unloaded at exit
// still wait and signal while their static objects are destroyed.
extern constinit WaitLock g_waitLock;
inline WaitLock& WaitMutex() { return g_waitLock; }

// What one thread sleeps on. Parkers live as long as the process (a thread
// that ends hands its parker on), so a late wake-up is never a write to freed
// memory: at worst it wakes the new owner once for nothing.
struct Parker {
  std::atomic<uint32_t> wakeups{0};
  std::atomic<bool> parked{false};
};

Parker& CurrentParker();
// Wakes the thread of `parker`; with WaitMutex() held, once it is released.
void WakeParker(Parker& parker);

// Wakes every thread blocked in WaitUntil or a message wait. Safe with or
// without WaitMutex() held.
void WakeAllWaiters();
// Wakes every sleeping thread, also those waiting only on kernel objects;
// used when the clock changes, so deadlines are checked again.
void WakeEverySleeper();

// How many times a thread has gone to sleep in a wait with a deadline: a
// thread that acted on a move of the manual clock and waits again counts one.
uint64_t TimedSleepsBegun();

// Clock deadline for a Win32 time-out in milliseconds (INFINITE: none).
uint64_t DeadlineAfter(DWORD timeoutMs);
bool DeadlinePassed(uint64_t deadline);

struct WaitBlock;
class KernelObject;

// One wait of one thread, on that thread's stack, linked among the sleepers
// while the thread sleeps. Every field is guarded by WaitMutex().
struct WaitRecord {
  explicit WaitRecord(bool conditional) : parker(&CurrentParker()), conditional(conditional) {}
  WaitRecord(const WaitRecord&) = delete;
  WaitRecord& operator=(const WaitRecord&) = delete;

  Parker* parker;
  // Woken by WakeAllWaiters: the wait re-checks a condition of its own.
  const bool conditional;
  WaitRecord* previousSleeper = nullptr;
  WaitRecord* nextSleeper = nullptr;
  // A wait on kernel objects (set by ObjectWaitScope): a signal that can
  // satisfy it acquires the objects for the waiting thread and says so here.
  std::shared_ptr<KernelObject>* objects = nullptr;
  DWORD count = 0;
  bool waitAll = false;
  DWORD threadId = 0;
  bool satisfied = false;
  int index = -1;
  bool abandoned = false;
};

// Releases the lock, sleeps until the record's thread is woken or the clock
// passes `deadline` (a manual clock wakes its sleepers when it moves), and
// takes the lock again. Wake-ups may be spurious.
void SleepOnce(std::unique_lock<WaitLock>& lock, WaitRecord& record, uint64_t deadline);

// A condition to wait for, called without copying or allocating.
class Predicate {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Predicate>>>
  Predicate(F&& condition)  // NOLINT: implicit by design
      : object_(const_cast<void*>(static_cast<const void*>(&condition))),
        call_([](void* object) { return static_cast<bool>((*static_cast<std::remove_reference_t<F>*>(object))()); }) {}
  bool operator()() const { return call_(object_); }

 private:
  void* object_;
  bool (*call_)(void*);
};

// Blocks (WaitMutex held through `lock`) until `ready()` is true or the clock
// passes `deadline`. Returns the final value of ready().
bool WaitUntil(std::unique_lock<WaitLock>& lock, uint64_t deadline, Predicate ready);

}  // namespace qw
