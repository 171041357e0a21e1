/*
 * Wraps a Win32 file handle with MFC-style open flags, reading, writing, seeking and status
 * queries. Open translates the flags through the helpers below and reports failure by its return
 * value, while the constructor and the I/O methods throw a CFileException pointer.
 * INVALID_HANDLE_VALUE in m_hFile means closed, and the closing methods reset it so that a handle
 * is not closed twice. The static methods work on names and need no open file.
 */
#include "File.h"

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

DWORD DesiredAccess(UINT flags) {
  // Only the low two bits choose the access; a value that matches neither write mode means read
  // only.
  switch (flags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

DWORD ShareMode(UINT flags) {
  // The flags name what is denied to others, while Windows wants what is allowed: shareDenyWrite
  // therefore becomes FILE_SHARE_READ.
  switch (flags & 0x70) {
    case CFile::shareExclusive: return 0;
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

DWORD Disposition(UINT flags) {
  // modeCreate alone empties an existing file; with modeNoTruncate the contents are kept. Without
  // modeCreate the file must exist, and modeNoTruncate has no effect.
  if (flags & CFile::modeCreate) return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  return OPEN_EXISTING;
}

DWORD Attributes(UINT flags) {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (flags & CFile::osNoBuffer) attributes |= FILE_FLAG_NO_BUFFERING;
  if (flags & CFile::osWriteThrough) attributes |= FILE_FLAG_WRITE_THROUGH;
  if (flags & CFile::osRandomAccess) attributes |= FILE_FLAG_RANDOM_ACCESS;
  if (flags & CFile::osSequentialScan) attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
  return attributes;
}

ULONGLONG FileTimeValue(const FILETIME& time) {
  // Widened before the shift, or the high half would be lost: high 1 and low 2 give 4294967298.
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A zero FILETIME means that no time was recorded, so it becomes an empty CTime instead of a date
// in 1601.
CTime ToTime(const FILETIME& time) { return FileTimeValue(time) == 0 ? CTime() : CTime(time); }

}  // namespace

CFile::CFile(LPCTSTR fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) {
    // Throws a heap copy, because handlers receive a pointer and the local error object dies with
    // this scope.
    throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
  }
}

CFile::~CFile() {
  // Abort is used instead of Close because it ignores errors, and a destructor must not throw.
  if (m_hFile != INVALID_HANDLE_VALUE) Abort();
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  // Reusing the object drops the file it had open, even if the new open then fails.
  if (m_hFile != INVALID_HANDLE_VALUE) Abort();
  m_strFileName = fileName;
  HANDLE file = CreateFileW(fileName, DesiredAccess(openFlags), ShareMode(openFlags), nullptr, Disposition(openFlags),
                            Attributes(openFlags), nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error) {
      LONG osError = static_cast<LONG>(GetLastError());
      error->m_lOsError = osError;
      error->m_cause = CFileException::OsErrorToException(osError);
      error->m_strFileName = fileName;
    }
    return FALSE;
  }
  m_hFile = file;
  return TRUE;
}

void CFile::ThrowLastError() const {
  // Call this directly after the failing API, before another call can change the last error.
  CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count) {
  if (count == 0) return 0;
  DWORD read = 0;
  if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) ThrowLastError();
  // Can be less than count near the end of the file, and is 0 at the end.
  return read;
}

void CFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  DWORD written = 0;
  if (!WriteFile(m_hFile, buffer, count, &written, nullptr)) ThrowLastError();
  // A write that succeeds but stores fewer bytes is reported as a full disk.
  if (written != count) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(m_hFile, distance, &position, from)) ThrowLastError();
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError();
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG length) {
  ULONGLONG position = GetPosition();
  // SetEndOfFile cuts or extends at the current position, so the pointer has to move there first.
  Seek(static_cast<LONGLONG>(length), begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError();
  // Returns to the old position only if it still lies inside the file. Cutting to 50 bytes from
  // position 80 leaves the pointer at 50.
  if (position < length) Seek(static_cast<LONGLONG>(position), begin);
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) ThrowLastError();
  return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Flush() {
  if (m_hFile != INVALID_HANDLE_VALUE && !FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  HANDLE file = m_hFile;
  // Cleared before CloseHandle, so the object counts as closed even when the next line throws.
  m_hFile = INVALID_HANDLE_VALUE;
  if (!CloseHandle(file)) ThrowLastError();
}

void CFile::Abort() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

BOOL CFile::GetStatus(CFileStatus& status) const {
  if (m_hFile == INVALID_HANDLE_VALUE) return FALSE;
  if (!GetStatus(m_strFileName, status)) return FALSE;
  // Replaces the size found by name with the one from the handle, since directory data can lag
  // behind for an open file.
  status.m_size = GetLength();
  return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR fileName, CFileStatus& status) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (fileName == nullptr || !GetFileAttributesExW(fileName, GetFileExInfoStandard, &data)) return FALSE;
  status.m_ctime = ToTime(data.ftCreationTime);
  status.m_mtime = ToTime(data.ftLastWriteTime);
  status.m_atime = ToTime(data.ftLastAccessTime);
  status.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // Keeps only the low eight attribute bits; higher ones, such as FILE_ATTRIBUTE_COMPRESSED, are
  // dropped.
  status.m_attribute = static_cast<BYTE>(data.dwFileAttributes);
  if (GetFullPathNameW(fileName, MAX_PATH, status.m_szFullName, nullptr) == 0) {
    wcsncpy_s(status.m_szFullName, fileName, _TRUNCATE);
  }
  return TRUE;
}

void CFile::Remove(LPCTSTR fileName) {
  if (!DeleteFileW(fileName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), fileName);
}

void CFile::Rename(LPCTSTR oldName, LPCTSTR newName) {
  // A failure carries the old name, even if the new one caused it.
  if (!MoveFileW(oldName, newName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), oldName);
}

CString CFile::GetFileName() const {
  // ReverseFind gives -1 when nothing is found, so a bare name starts at 0. For "a\b/c.txt" the
  // positions are 1 and 3, and Mid(4) gives "c.txt".
  int separator = std::max(m_strFileName.ReverseFind(L'\\'), m_strFileName.ReverseFind(L'/'));
  return m_strFileName.Mid(separator + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(L'.');
  // Only the last extension goes: "a.tar.gz" becomes "a.tar".
  return dot < 0 ? name : name.Left(dot);
}
