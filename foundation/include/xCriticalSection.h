// Critical section of the utility family; guarded by xAutoLock.
#pragma once

#include <windows.h>

#include "xObject.h"

class xCriticalSection : public xObject {
 public:
  xCriticalSection();
  ~xCriticalSection() override;
  xCriticalSection(const xCriticalSection&) = delete;
  xCriticalSection& operator=(const xCriticalSection&) = delete;

  void Lock();
  void Unlock();

 private:
  CRITICAL_SECTION m_cs;
};
