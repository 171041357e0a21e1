#include "AutoLock.h"

CAutoLock::CAutoLock(CMutexLock* lock) : m_pLock(lock) {
  if (m_pLock) m_pLock->Lock();
}

CAutoLock::~CAutoLock() {
  if (m_pLock) {
    m_pLock->Unlock();
    m_pLock = nullptr;
  }
}
