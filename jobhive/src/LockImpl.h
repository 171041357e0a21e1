#pragma once

#include <windows.h>

// The pool's lock. No virtual functions: its critical section shares a cache
// line with the counts the lock guards.
class LockImpl {
 public:
  LockImpl() { InitializeCriticalSection(&m_cs); }
  ~LockImpl() { DeleteCriticalSection(&m_cs); }
  LockImpl(const LockImpl&) = delete;
  LockImpl& operator=(const LockImpl&) = delete;

  // The lock is held for a few dozen instructions, so a taker that finds it
  // held tries again a few times, a short pause apart, before it waits in the
  // kernel: a wait costs the taker a system call and the holder another to
  // wake it on leaving. Apart, because a tight spin would keep pulling the
  // cache line from the holder, which writes the counts beside the lock.
  void Lock() {
    for (int attempt = 0; attempt < kTries; ++attempt) {
      if (TryEnterCriticalSection(&m_cs)) return;
      for (int pause = 0; pause < kPausesBetweenTries; ++pause) YieldProcessor();
    }
    EnterCriticalSection(&m_cs);
  }
  void Unlock() { LeaveCriticalSection(&m_cs); }

 private:
  static constexpr int kTries = 4;
  static constexpr int kPausesBetweenTries = 8;

  CRITICAL_SECTION m_cs;
};

class LockGuard {
 public:
  explicit LockGuard(LockImpl& lock) : m_lock(lock) { m_lock.Lock(); }
  ~LockGuard() { m_lock.Unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  LockImpl& m_lock;
};
