// The exceptions of automation calls: COleException carries the failing
// HRESULT; COleDispatchException what the called object reported.
#pragma once

#include <oaidl.h>

#include "Exception.h"

class COleException : public CException {
 public:
  explicit COleException(SCODE sc) : m_sc(sc) {}
  BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const override;

  SCODE m_sc;
};

class COleDispatchException : public CException {
 public:
  COleDispatchException(LPCTSTR description, UINT helpId, WORD wCode);
  BOOL GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext = nullptr) const override;

  WORD m_wCode;
  SCODE m_scError = 0;
  CString m_strSource;
  CString m_strDescription;
  CString m_strHelpFile;
  DWORD m_dwHelpContext;
};

[[noreturn]] void AFXAPI AfxThrowOleException(SCODE sc);
[[noreturn]] void AFXAPI AfxThrowOleDispatchException(WORD wCode, LPCTSTR description, UINT helpId = 0);
