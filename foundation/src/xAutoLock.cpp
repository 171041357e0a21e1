/*
 * Holds a critical section for a scope; with a null lock, or after Unlock, its calls do nothing.
 */
#include "xAutoLock.h"

xAutoLock::xAutoLock(xCriticalSection* lock) : m_pLock(lock) {
  if (m_pLock) {
    m_pLock->Lock();
    m_bHeld = true;
  }
}

xAutoLock::~xAutoLock() { Unlock(); }

void xAutoLock::Lock() {
  if (m_pLock) {
    m_pLock->Lock();
    m_bHeld = true;
  }
}

void xAutoLock::Unlock() {
  if (!m_bHeld) return;
  m_bHeld = false;
  if (m_pLock) {
    m_pLock->Unlock();
    m_pLock = nullptr;
  }
}
