// A critical section created with a spin count of 4000.
#pragma once

#include <windows.h>

class xCriticalSection {
 public:
  xCriticalSection();
  ~xCriticalSection();
  xCriticalSection(const xCriticalSection&) = delete;
  xCriticalSection& operator=(const xCriticalSection&) = delete;

  void Lock();
  void Unlock();

 private:
  CRITICAL_SECTION m_cs;
};
