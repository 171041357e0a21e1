// CSyncObject: base of the synchronisation classes, over a waitable handle.
#pragma once

#include "Object.h"

#include <windows.h>

class CSyncObject : public CObject {
 public:
  explicit CSyncObject(LPCTSTR) {}
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;
  ~CSyncObject() override;

  virtual BOOL Lock(DWORD timeout = INFINITE);
  virtual BOOL Unlock() = 0;
  virtual BOOL Unlock(LONG, LPLONG = nullptr) { return TRUE; }
  operator HANDLE() const { return m_hObject; }

  HANDLE m_hObject = nullptr;
};
