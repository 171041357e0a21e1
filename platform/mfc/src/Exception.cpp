/*
 * Supplies the base behaviour of exceptions that are thrown as heap pointers and write their text
 * into a caller's buffer. A handler catches the pointer, may ask for the message and then calls
 * Delete.
 */
#include "Exception.h"

#include <algorithm>
#include <new>

void CException::Delete() {
  // The object may be gone after this call, so the caller must not touch it again.
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  if (error && maxError > 0) error[0] = 0;
  return FALSE;
}

BOOL CException::CopyMessage(const CString& text, LPTSTR error, UINT maxError) {
  if (error == nullptr || maxError == 0) return FALSE;
  // Keeps one place for the terminator. With maxError 5, "Out of memory." is cut to its first four
  // characters, and the result is still TRUE.
  size_t length = std::min<size_t>(text.GetLength(), maxError - 1);
  std::copy(text.GetString(), text.GetString() + length, error);
  error[length] = 0;
  return TRUE;
}

BOOL CMemoryException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  return CopyMessage(L"Out of memory.", error, maxError);
}

void AfxThrowMemoryException() { throw new CMemoryException; }
