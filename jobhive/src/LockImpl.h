#pragma once

#include <windows.h>

class ILock {
 public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~ILock() = default;
};

class LockImpl : public ILock {
 public:
  LockImpl() { InitializeCriticalSection(&m_cs); }
  ~LockImpl() { DeleteCriticalSection(&m_cs); }
  LockImpl(const LockImpl&) = delete;
  LockImpl& operator=(const LockImpl&) = delete;

  void Lock() override { EnterCriticalSection(&m_cs); }
  void Unlock() override { LeaveCriticalSection(&m_cs); }
  bool TryLock() { return TryEnterCriticalSection(&m_cs) != FALSE; }

 private:
  CRITICAL_SECTION m_cs;
};

class LockGuard {
 public:
  explicit LockGuard(ILock& lock) : m_lock(lock) { m_lock.Lock(); }
  // Takes over a lock the caller already holds.
  struct Held {};
  LockGuard(ILock& lock, Held) : m_lock(lock) {}
  ~LockGuard() { m_lock.Unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  ILock& m_lock;
};
