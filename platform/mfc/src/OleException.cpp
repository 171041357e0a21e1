/*
 * Supplies the message text for OLE errors and throws the two exception types. A plain OLE error
 * shows its status code in hexadecimal, while a dispatch error shows its own description and help
 * context. Both helpers throw a pointer to a heap object, so handlers must catch by pointer and
 * dispose of it.
 */
#include "OleException.h"

BOOL COleException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  CString text;
  text.Format(L"OLE error 0x%08X.", static_cast<unsigned>(m_sc));
  return CopyMessage(text, error, maxError);
}

COleDispatchException::COleDispatchException(LPCTSTR description, UINT helpId, WORD wCode)
    : m_wCode(wCode), m_strDescription(description ? description : L""), m_dwHelpContext(helpId) {}

BOOL COleDispatchException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
  if (helpContext) *helpContext = m_dwHelpContext;
  return CopyMessage(m_strDescription, error, maxError);
}

void AfxThrowOleException(SCODE sc) { throw new COleException(sc); }

void AfxThrowOleDispatchException(WORD wCode, LPCTSTR description, UINT helpId) {
  throw new COleDispatchException(description, helpId, wCode);
}
