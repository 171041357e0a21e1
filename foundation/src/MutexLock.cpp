/*
 * Wraps a Windows critical section, which the owning thread may enter again if it leaves as often,
 * and adds an acquisition with a time limit.
 */
#include "MutexLock.h"

namespace {
constexpr DWORD kSpinCount = 4000;
constexpr DWORD kRetryIntervalMs = 1000;
}  // namespace

CMutexLock::CMutexLock() { InitializeCriticalSectionAndSpinCount(&m_cs, kSpinCount); }

CMutexLock::~CMutexLock() { DeleteCriticalSection(&m_cs); }

void CMutexLock::Lock() { EnterCriticalSection(&m_cs); }

void CMutexLock::Unlock() { LeaveCriticalSection(&m_cs); }

// Tries about once a second; a limit of 0 still makes one attempt and sleeps 1000 ms before
// failing.
bool CMutexLock::TryLockFor(DWORD seconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (TryEnterCriticalSection(&m_cs)) return true;
    Sleep(kRetryIntervalMs);
    if (GetTickCount() - start >= seconds * 1000) return false;
  }
}
