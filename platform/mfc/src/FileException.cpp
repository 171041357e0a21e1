/*
 * Turns Windows error codes into CFileException causes and causes into readable text. ThrowOsError
 * maps the code first, while AfxThrowFileException takes a cause that the caller has already
 * chosen; both throw a heap object that the handler must release. The original code stays in
 * m_lOsError, since several codes can share one cause.
 */
#include "FileException.h"

CFileException::CFileException(int cause, LONG osError, LPCTSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

BOOL CFileException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  // Indexed by cause, so the order must match the enumeration from none to endOfFile. A new cause
  // needs its text at the same place.
  static const wchar_t* const kTexts[] = {
      L"No error occurred.",
      L"An unknown error occurred while accessing %s.",
      L"%s was not found.",
      L"%s contains an incorrect path.",
      L"%s could not be opened because there are too many open files.",
      L"Access to %s was denied.",
      L"An incorrect file handle was associated with %s.",
      L"%s could not be removed because it is the current directory.",
      L"%s could not be created because the directory is full.",
      L"Seek failed on %s.",
      L"A hardware I/O error was reported while accessing %s.",
      L"A sharing violation occurred while accessing %s.",
      L"A locking violation occurred while accessing %s.",
      L"Disk full while accessing %s.",
      L"An attempt was made to access %s past its end.",
  };
  // A cause outside the table falls back to the general text instead of reading past the array.
  int cause = (m_cause >= none && m_cause <= endOfFile) ? m_cause : genericException;
  CString text;
  text.Format(kTexts[cause], m_strFileName.IsEmpty() ? L"an unnamed file" : m_strFileName.GetString());
  return CopyMessage(text, error, maxError);
}

int CFileException::OsErrorToException(LONG osError) {
  // Codes not listed become genericException. Both a missing path and an invalid name give
  // badPath, and read and write faults both give hardIO.
  switch (osError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_DIR_NOT_EMPTY: return removeCurrentDir;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT: return hardIO;
    case 112L: return diskFull;  // ERROR_DISK_FULL
    case 33L: return lockViolation;  // ERROR_LOCK_VIOLATION
    case 131L: return badSeek;  // ERROR_NEGATIVE_SEEK
    default: return genericException;
  }
}

void CFileException::ThrowOsError(LONG osError, LPCTSTR fileName) {
  throw new CFileException(OsErrorToException(osError), osError, fileName);
}

void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName) {
  throw new CFileException(cause, osError, fileName);
}
