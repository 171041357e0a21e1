// Scoped guard of an xCriticalSection that can leave early. Once left, the
// guard forgets its lock, so a later Lock does nothing.
#pragma once

#include "xCriticalSection.h"

class xAutoLock {
 public:
  explicit xAutoLock(xCriticalSection* lock);
  virtual ~xAutoLock();
  xAutoLock(const xAutoLock&) = delete;
  xAutoLock& operator=(const xAutoLock&) = delete;

  void Lock();
  void Unlock();

 private:
  xCriticalSection* m_pLock;
  bool m_bHeld = false;
};
