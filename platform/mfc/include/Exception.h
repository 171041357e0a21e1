// CException: base of the exceptions the class library throws (by pointer;
// the catcher calls Delete).
#pragma once

#include "Object.h"
#include "StringT.h"

class CException : public CObject {
 public:
  explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
  void Delete();
  virtual BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const;

 protected:
  // Copies `text` into the caller's buffer, cut to fit.
  static BOOL CopyMessage(const CString& text, LPTSTR error, UINT maxError);

  BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
 public:
  BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const override;
};

[[noreturn]] void AfxThrowMemoryException();
