#pragma once

#include "SyncObject.h"

class CMutex : public CSyncObject {
 public:
  explicit CMutex(BOOL initiallyOwn = FALSE, LPCTSTR name = nullptr, LPSECURITY_ATTRIBUTES attributes = nullptr)
      : CSyncObject(name) {
    m_hObject = CreateMutexW(attributes, initiallyOwn, name);
  }

  BOOL Unlock() override { return ReleaseMutex(m_hObject); }
};
