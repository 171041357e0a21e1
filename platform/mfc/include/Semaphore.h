#pragma once

#include "SyncObject.h"

class CSemaphore : public CSyncObject {
 public:
  explicit CSemaphore(LONG initialCount = 1, LONG maxCount = 1, LPCTSTR name = nullptr,
                      LPSECURITY_ATTRIBUTES attributes = nullptr)
      : CSyncObject(name) {
    m_hObject = CreateSemaphoreW(attributes, initialCount, maxCount, name);
  }

  BOOL Unlock() override { return Unlock(1, nullptr); }
  BOOL Unlock(LONG count, LPLONG previousCount = nullptr) override {
    return ReleaseSemaphore(m_hObject, count, previousCount);
  }
};
