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

  void Lock() { EnterCriticalSection(&m_cs); }
  void Unlock() { LeaveCriticalSection(&m_cs); }

 private:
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
