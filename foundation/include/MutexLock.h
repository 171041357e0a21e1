// The lock that shared objects embed; taken through CAutoLock.
#pragma once

#include <windows.h>

class CMutexLock {
 public:
  CMutexLock();
  virtual ~CMutexLock();
  CMutexLock(const CMutexLock&) = delete;
  CMutexLock& operator=(const CMutexLock&) = delete;

  void Lock();
  void Unlock();
  // Tries once, then once a second until `seconds` have passed.
  bool TryLockFor(DWORD seconds);

 private:
  CRITICAL_SECTION m_cs;
};
