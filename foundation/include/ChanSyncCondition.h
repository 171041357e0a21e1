// Interruptible conditions and the lock interface of the shared-memory
// request channel. This ILock is not the task pool's.
#pragma once

#include <windows.h>

#include <vector>

namespace chansync {

class ICondition {
 public:
  // Wait codes.
  enum { kSignalled = 0, kFailed = 1, kInterrupted = 2, kTimedOut = 3 };

  virtual ~ICondition() = default;
  virtual int Wait(DWORD milliseconds) = 0;
  virtual bool Signal() = 0;
};

// Waits on its own event, or ends early when an interrupt handle is signalled.
class CCondition : public ICondition {
 public:
  CCondition() = default;
  explicit CCondition(HANDLE event) : m_hEvent(event) {}
  CCondition(const CCondition&) = delete;
  CCondition& operator=(const CCondition&) = delete;

  int Wait(DWORD milliseconds) override;
  bool Signal() override;

  void AddInterrupt(HANDLE handle);
  void ClearInterrupts() { m_interrupts.clear(); }
  HANDLE GetEvent() const { return m_hEvent; }

 protected:
  HANDLE m_hEvent = nullptr;
  std::vector<HANDLE> m_interrupts;
};

// A condition that owns its event, opened by name when it exists.
class CEventCondition : public CCondition {
 public:
  ~CEventCondition() override { Close(); }
  bool Create(bool manualReset, bool initialState, const wchar_t* name);
  void Close();
};

class ILock {
 public:
  virtual ~ILock() = default;
  virtual bool Lock() = 0;
  virtual bool Unlock() = 0;
};

class CSLock : public ILock {
 public:
  CSLock() { InitializeCriticalSection(&m_cs); }
  ~CSLock() override { DeleteCriticalSection(&m_cs); }
  CSLock(const CSLock&) = delete;
  CSLock& operator=(const CSLock&) = delete;

  bool Lock() override {
    EnterCriticalSection(&m_cs);
    return true;
  }
  bool Unlock() override {
    LeaveCriticalSection(&m_cs);
    return true;
  }

 private:
  CRITICAL_SECTION m_cs;
};

// Takes the lock and, when that succeeded, releases it on leaving the scope.
class CScopedLock {
 public:
  explicit CScopedLock(ILock& lock) : m_lock(lock), m_bHeld(lock.Lock()) {}
  ~CScopedLock() {
    if (m_bHeld) m_lock.Unlock();
  }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

 private:
  ILock& m_lock;
  bool m_bHeld;
};

}  // namespace chansync
