#include "qw/WaitCore.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "qw/Clock.h"

namespace qw {
namespace {

// libqorviwin is loaded with the program, so its thread-locals live in the
// static TLS block; all of them are trivial, so no access pays an init guard.
#define QW_FAST_TLS __attribute__((tls_model("initial-exec")))

// Parkers the lock holder marked for waking (detail::t_markedWakeCount of them).
constexpr int kMarkedCapacity = 32;
QW_FAST_TLS thread_local Parker* t_marked[kMarkedCapacity];
QW_FAST_TLS thread_local Parker* t_parker;

// Threads blocked right now, newest first; guarded by WaitMutex().
WaitRecord* g_firstSleeper = nullptr;
std::atomic<uint64_t> g_timedSleeps{0};

// Parkers of ended threads, for threads that start later. Never freed: a late
// wake-up of a parker must stay harmless.
struct ParkerPool {
  std::mutex mutex;
  std::vector<Parker*> idle;
  pthread_key_t key;
};

void ReturnParker(void* parker);

ParkerPool& Pool() {
  static ParkerPool* pool = [] {
    auto* made = new ParkerPool;
    pthread_key_create(&made->key, ReturnParker);
    return made;
  }();
  return *pool;
}

void ReturnParker(void* parker) {
  auto& pool = Pool();
  std::lock_guard lock(pool.mutex);
  pool.idle.push_back(static_cast<Parker*>(parker));
  t_parker = nullptr;
}

Parker& TakeParker() {
  auto& pool = Pool();
  Parker* parker = nullptr;
  {
    std::lock_guard lock(pool.mutex);
    if (!pool.idle.empty()) {
      parker = pool.idle.back();
      pool.idle.pop_back();
    }
  }
  if (!parker) parker = new Parker;
  pthread_setspecific(pool.key, parker);
  t_parker = parker;
  return *parker;
}

long Futex(std::atomic<uint32_t>& word, int operation, uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), operation, value, timeout, nullptr, 0);
}

// The system call is made only for a thread that is asleep or about to be:
// either the sleeper sees the new count before it sleeps, or the waker sees
// `parked` set and wakes it.
void Wake(Parker& parker) {
  parker.wakeups.fetch_add(1);
  if (parker.parked.load()) Futex(parker.wakeups, FUTEX_WAKE_PRIVATE, 1, nullptr);
}

void Park(Parker& parker, uint32_t seen, const timespec* timeout) {
  parker.parked.store(true);
  Futex(parker.wakeups, FUTEX_WAIT_PRIVATE, seen, timeout);
  parker.parked.store(false, std::memory_order_relaxed);
}

void LinkSleeper(WaitRecord& record) {
  record.previousSleeper = nullptr;
  record.nextSleeper = g_firstSleeper;
  if (g_firstSleeper) g_firstSleeper->previousSleeper = &record;
  g_firstSleeper = &record;
}

void UnlinkSleeper(WaitRecord& record) {
  if (record.previousSleeper) {
    record.previousSleeper->nextSleeper = record.nextSleeper;
  } else {
    g_firstSleeper = record.nextSleeper;
  }
  if (record.nextSleeper) record.nextSleeper->previousSleeper = record.previousSleeper;
}

template <class Select>
void WakeSleepers(Select select) {
  for (WaitRecord* record = g_firstSleeper; record; record = record->nextSleeper) {
    if (select(*record)) WakeParker(*record->parker);
  }
}

timespec AfterMs(uint64_t ms) {
  return timespec{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
}

}  // namespace

namespace detail {
constinit QW_FAST_TLS thread_local bool t_holdsWaitLock = false;
constinit QW_FAST_TLS thread_local int t_markedWakeCount = 0;
}  // namespace detail

void WaitLock::LockContended() {
  while (state_.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree) {
    Futex(state_, FUTEX_WAIT_PRIVATE, kHeldWithSleepers, nullptr);
  }
}

void WaitLock::WakeOneLocker() { Futex(state_, FUTEX_WAKE_PRIVATE, 1, nullptr); }

void WaitLock::UnlockAndWakeMarked() {
  const int count = detail::t_markedWakeCount;
  Parker* parkers[kMarkedCapacity];
  std::copy_n(t_marked, count, parkers);
  detail::t_markedWakeCount = 0;
  Release();
  for (int i = 0; i < count; ++i) Wake(*parkers[i]);
}

constinit WaitLock g_waitLock;

Parker& CurrentParker() {
  if (Parker* parker = t_parker) return *parker;
  return TakeParker();
}

void WakeParker(Parker& parker) {
  if (!detail::t_holdsWaitLock) {
    Wake(parker);
    return;
  }
  int& count = detail::t_markedWakeCount;
  for (int i = 0; i < count; ++i) {
    if (t_marked[i] == &parker) return;
  }
  if (count == kMarkedCapacity) {
    Wake(parker);
    return;
  }
  t_marked[count++] = &parker;
}

void WakeAllWaiters() {
  auto conditional = [](const WaitRecord& record) { return record.conditional; };
  if (detail::t_holdsWaitLock) {
    WakeSleepers(conditional);
    return;
  }
  std::lock_guard lock(WaitMutex());
  WakeSleepers(conditional);
}

void WakeEverySleeper() {
  WakeSleepers([](const WaitRecord&) { return true; });
}

uint64_t TimedSleepsBegun() { return g_timedSleeps.load(std::memory_order_acquire); }

uint64_t DeadlineAfter(DWORD timeoutMs) {
  if (timeoutMs == INFINITE) return kNoDeadline;
  return ClockNowMs() + timeoutMs;
}

bool DeadlinePassed(uint64_t deadline) { return deadline != kNoDeadline && ClockNowMs() >= deadline; }

void SleepOnce(std::unique_lock<WaitLock>& lock, WaitRecord& record, uint64_t deadline) {
  Parker& parker = *record.parker;
  const uint32_t seen = parker.wakeups.load(std::memory_order_acquire);
  timespec timeout{};
  const timespec* bound = nullptr;
  if (deadline != kNoDeadline && !ClockIsManual()) {
    const uint64_t now = ClockNowMs();
    if (now >= deadline) return;
    timeout = AfterMs(deadline - now);
    bound = &timeout;
  }
  if (deadline != kNoDeadline) g_timedSleeps.fetch_add(1, std::memory_order_release);
  LinkSleeper(record);
  lock.unlock();
  Park(parker, seen, bound);
  lock.lock();
  UnlinkSleeper(record);
}

bool WaitUntil(std::unique_lock<WaitLock>& lock, uint64_t deadline, Predicate ready) {
  WaitRecord record(true);
  while (!ready()) {
    if (DeadlinePassed(deadline)) return false;
    SleepOnce(lock, record, deadline);
  }
  return true;
}

}  // namespace qw
