// CreateFile and the calls on an open file handle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "crash/CrashSignals.h"
#include "files/FileError.h"
#include "files/FileObject.h"
#include "files/FileStatus.h"
#include "profile/ProfileCache.h"
#include "qw/Paths.h"
#include "win/codepage.h"
#include "win/fileapi.h"

namespace {

constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

int AccessFlags(DWORD desiredAccess) {
  const bool read = (desiredAccess & kReadAccess) != 0;
  const bool write = (desiredAccess & kWriteAccess) != 0;
  if (read && write) return O_RDWR;
  return write ? O_WRONLY : O_RDONLY;
}

struct OpenResult {
  int fd = -1;
  bool existed = false;
};

// Opens with the creation disposition; `existed` tells whether the file was
// there before, found without a window between test and open.
OpenResult OpenWithDisposition(const std::string& path, int flags, DWORD disposition, mode_t mode) {
  OpenResult result;
  switch (disposition) {
    case CREATE_NEW: result.fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode); break;
    case OPEN_EXISTING: result.fd = ::open(path.c_str(), flags); break;
    case TRUNCATE_EXISTING: result.fd = ::open(path.c_str(), flags | O_TRUNC); break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
      const int existingFlags = disposition == CREATE_ALWAYS ? flags | O_TRUNC : flags;
      for (int attempt = 0; attempt < 8 && result.fd < 0; ++attempt) {
        result.fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (result.fd >= 0 || errno != EEXIST) break;
        result.fd = ::open(path.c_str(), existingFlags);
        result.existed = result.fd >= 0;
        if (result.fd < 0 && errno != ENOENT) break;
      }
      break;
    }
    default: errno = EINVAL; break;
  }
  return result;
}

DWORD CreateFileError(int error, DWORD disposition, const std::string& path) {
  if (error == EEXIST && disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
  return qw::Win32ErrorForPath(error, path);
}

HANDLE InvalidHandle(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

bool IsDirectory(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

LONGLONG JoinOffset(DWORD low, DWORD high) {
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(high) << 32) | low);
}

bool Seek(int fd, LONGLONG distance, DWORD moveMethod, LONGLONG& position) {
  if (moveMethod > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  off_t base = 0;
  struct stat st;
  if (moveMethod == FILE_CURRENT) base = ::lseek(fd, 0, SEEK_CUR);
  if (moveMethod == FILE_END) base = ::fstat(fd, &st) == 0 ? st.st_size : -1;
  if (base < 0) return qw::FailWithErrno(errno);
  if (base + distance < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  position = ::lseek(fd, base + distance, SEEK_SET);
  return position >= 0 || qw::FailWithErrno(errno);
}

template <class Io>
BOOL TransferAll(int fd, char* buffer, DWORD count, LPDWORD transferred, LPOVERLAPPED overlapped, Io io) {
  DWORD done = 0;
  const bool positioned = overlapped != nullptr;
  LONGLONG offset = positioned ? JoinOffset(overlapped->Offset, overlapped->OffsetHigh) : 0;
  while (done < count) {
    const ssize_t n = io(fd, buffer + done, count - done, positioned, offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (transferred) *transferred = done;
      return qw::FailWithErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (transferred) *transferred = done;
  if (overlapped) overlapped->InternalHigh = done;
  return TRUE;
}

}  // namespace

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          struct _SECURITY_ATTRIBUTES* lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (!lpFileName || !*lpFileName) return InvalidHandle(ERROR_PATH_NOT_FOUND);
  if (qw::IsReportingCrash()) return qw::CreateCrashReportFile(lpFileName);
  const bool wantsWrite = (dwDesiredAccess & kWriteAccess) != 0;
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
      (dwCreationDisposition == TRUNCATE_EXISTING && !wantsWrite))
    return InvalidHandle(ERROR_INVALID_PARAMETER);
  const std::string path = qw::ToNativePath(std::wstring(lpFileName));
  qw::ProfileCache::FlushFile(path);
  const mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int flags = AccessFlags(dwDesiredAccess) | O_CLOEXEC;
  if (dwDesiredAccess & FILE_APPEND_DATA && !(dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
    flags |= O_APPEND;
  const OpenResult opened = OpenWithDisposition(path, flags, dwCreationDisposition, mode);
  if (opened.fd < 0) return InvalidHandle(CreateFileError(errno, dwCreationDisposition, path));
  if (IsDirectory(opened.fd) && !(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
    ::close(opened.fd);
    return InvalidHandle(ERROR_ACCESS_DENIED);
  }
  const bool deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  HANDLE handle = qw::RegisterHandle(std::make_shared<qw::FileObject>(opened.fd, path, deleteOnClose));
  const bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  SetLastError(reportsExisting && opened.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          struct _SECURITY_ATTRIBUTES* lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (!lpFileName || !*lpFileName) return InvalidHandle(ERROR_PATH_NOT_FOUND);
  const int length = MultiByteToWideChar(CP_ACP, 0, lpFileName, -1, nullptr, 0);
  if (length <= 0) return InvalidHandle(ERROR_INVALID_NAME);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, lpFileName, -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return CreateFileW(wide.c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                     dwFlagsAndAttributes, hTemplateFile);
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  const auto file = qw::FileObject::FromHandle(hFile);
  if (!file) return FALSE;
  if (!lpBuffer && nNumberOfBytesToRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto read = [](int fd, char* data, size_t n, bool positioned, LONGLONG offset) {
    return positioned ? ::pread(fd, data, n, offset) : ::read(fd, data, n);
  };
  return TransferAll(file->Descriptor(), static_cast<char*>(lpBuffer), nNumberOfBytesToRead, lpNumberOfBytesRead,
                     lpOverlapped, read);
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  const auto file = qw::FileObject::FromHandle(hFile);
  if (!file) return FALSE;
  if (!lpBuffer && nNumberOfBytesToWrite) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto write = [](int fd, char* data, size_t n, bool positioned, LONGLONG offset) {
    return positioned ? ::pwrite(fd, data, n, offset) : ::write(fd, data, n);
  };
  return TransferAll(file->Descriptor(), static_cast<char*>(const_cast<void*>(lpBuffer)), nNumberOfBytesToWrite,
                     lpNumberOfBytesWritten, lpOverlapped, write);
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  const auto file = qw::FileObject::FromHandle(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  const LONGLONG distance = lpDistanceToMoveHigh
                                ? JoinOffset(static_cast<DWORD>(lDistanceToMove),
                                             static_cast<DWORD>(*lpDistanceToMoveHigh))
                                : lDistanceToMove;
  LONGLONG position = 0;
  if (!Seek(file->Descriptor(), distance, dwMoveMethod, position)) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
  // A valid position whose low part looks like the failure value clears the last error.
  if (static_cast<DWORD>(position) == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod) {
  const auto file = qw::FileObject::FromHandle(hFile);
  if (!file) return FALSE;
  LONGLONG position = 0;
  if (!Seek(file->Descriptor(), liDistanceToMove.QuadPart, dwMoveMethod, position)) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = position;
  return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  const auto file = qw::FileObject::FromHandle(hFile);
  if (!file) return FALSE;
  const off_t position = ::lseek(file->Descriptor(), 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(file->Descriptor(), position) != 0) return qw::FailWithErrno(errno);
  return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  const auto file = qw::FileObject::FromHandle(hFile);
  if (!file) return FALSE;
  qw::FileStatus status;
  if (!status.QueryDescriptor(file->Descriptor())) return qw::FailWithErrno(errno);
  if (lpFileSize) lpFileSize->QuadPart = static_cast<LONGLONG>(status.Size());
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size.HighPart);
  if (size.LowPart == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  return size.LowPart;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  const auto file = qw::FileObject::FromHandle(hFile);
  if (!file) return FALSE;
  if (::fsync(file->Descriptor()) != 0 && errno != EINVAL) return qw::FailWithErrno(errno);
  return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime) {
  const auto file = qw::FileObject::FromHandle(hFile);
  if (!file) return FALSE;
  qw::FileStatus status;
  if (!status.QueryDescriptor(file->Descriptor())) return qw::FailWithErrno(errno);
  if (lpCreationTime) *lpCreationTime = status.CreationTime();
  if (lpLastAccessTime) *lpLastAccessTime = status.LastAccessTime();
  if (lpLastWriteTime) *lpLastWriteTime = status.LastWriteTime();
  return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                        const FILETIME* lpLastWriteTime) {
  const auto file = qw::FileObject::FromHandle(hFile);
  if (!file) return FALSE;
  const timespec omit{0, UTIME_OMIT};
  const timespec times[2] = {lpLastAccessTime ? qw::FileStatus::ToTimespec(*lpLastAccessTime) : omit,
                             lpLastWriteTime ? qw::FileStatus::ToTimespec(*lpLastWriteTime) : omit};
  if (::futimens(file->Descriptor(), times) != 0) return qw::FailWithErrno(errno);
  return TRUE;
}
