// Scoped guard of a CMutexLock; a null lock makes it hold nothing.
#pragma once

#include "MutexLock.h"

class CAutoLock {
 public:
  CAutoLock() = default;
  explicit CAutoLock(CMutexLock* lock);
  virtual ~CAutoLock();
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

 private:
  CMutexLock* m_pLock = nullptr;
};
