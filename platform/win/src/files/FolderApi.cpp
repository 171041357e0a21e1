// Calls on paths: attributes, folders, deleting, copying and moving files,
// temporary files, the working folder and free space.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "files/FileError.h"
#include "files/FileStatus.h"
#include "profile/ProfileCache.h"
#include "qw/Paths.h"
#include "win/fileapi.h"

namespace {

std::string Native(LPCWSTR path) { return qw::ToNativePath(std::wstring(path)); }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Copies `text` into a caller buffer with the Win32 sizing rule: the length
// without terminator when it fits, else the size needed with the terminator.
DWORD CopyPathOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

bool CopyContents(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = ::write(to, buffer + written, static_cast<size_t>(n - written));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return false;
      written += w;
    }
  }
}

// Copies a regular file; the copy keeps the source's last-write time, as on Windows.
BOOL CopyNativeFile(const std::string& source, const std::string& target, bool failIfExists) {
  const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return qw::FailWithErrno(errno, source);
  struct stat sourceStat;
  if (::fstat(from, &sourceStat) != 0 || S_ISDIR(sourceStat.st_mode)) {
    ::close(from);
    return Fail(ERROR_ACCESS_DENIED);
  }
  const int to = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                        sourceStat.st_mode & 0777);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    return error == EEXIST ? Fail(ERROR_FILE_EXISTS) : qw::FailWithErrno(error, target);
  }
  struct stat targetStat;
  ::fstat(to, &targetStat);
  // Truncating first would destroy a source that is the target under another name.
  if (targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino) {
    ::close(from);
    ::close(to);
    return Fail(ERROR_SHARING_VIOLATION);
  }
  const bool copied = ::ftruncate(to, 0) == 0 && CopyContents(from, to);
  const int error = errno;
  const timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
  if (copied) ::futimens(to, times);
  ::close(from);
  ::close(to);
  return copied ? TRUE : qw::FailWithErrno(error, target);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL RenameNoReplace(const std::string& source, const std::string& target) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  if (errno != EINVAL && errno != ENOSYS) return FALSE;
  // File systems without RENAME_NOREPLACE: test, then rename.
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) {
    errno = EEXIST;
    return FALSE;
  }
  return ::rename(source.c_str(), target.c_str()) == 0;
}

std::wstring TempFolder() {
  const char* configured = std::getenv("TMPDIR");
  std::string folder = configured && *configured ? configured : "/tmp";
  if (folder.back() != '/') folder += '/';
  return qw::Utf8ToWide(folder);
}

UINT NextTempNumber() {
  static std::atomic<UINT> counter{static_cast<UINT>(::getpid()) * 7919u + static_cast<UINT>(::time(nullptr))};
  UINT value = 0;
  while (value == 0) value = counter.fetch_add(1) & 0xFFFFu;
  return value;
}

std::wstring TempFileName(LPCWSTR folder, LPCWSTR prefix, UINT number) {
  std::wstring name = folder;
  const bool windowsStyle = name.find(L'\\') != std::wstring::npos || name.find(L'/') == std::wstring::npos;
  if (!name.empty() && name.back() != L'\\' && name.back() != L'/') name += windowsStyle ? L'\\' : L'/';
  name += std::wstring(prefix ? prefix : L"").substr(0, 3);
  wchar_t digits[8];
  std::swprintf(digits, 8, L"%X", number & 0xFFFFu);
  return name + digits + L".tmp";
}

bool IsWindowsRooted(const std::wstring& path) {
  return path.size() >= 2 && ((path[0] | 0x20) >= L'a' && (path[0] | 0x20) <= L'z') && path[1] == L':';
}

// A drive's root always exists on Windows: its folder under the storage root
// is made when a folder on that drive is first made.
bool MakeDriveFolder(LPCWSTR path) {
  const std::wstring wide = path;
  if (!IsWindowsRooted(wide)) return false;
  const std::string drive = qw::ToNativePath(wide.substr(0, 2) + L"\\");
  struct stat st;
  if (::stat(drive.c_str(), &st) == 0) return false;
  std::error_code error;
  std::filesystem::create_directories(drive, error);
  return !error;
}

// Resolves "." and ".." of a full path whose first `rootLength` characters are the root.
std::wstring Canonical(const std::wstring& path, size_t rootLength, wchar_t separator) {
  std::vector<std::wstring> parts;
  size_t pos = rootLength;
  while (pos <= path.size()) {
    size_t next = path.find_first_of(L"\\/", pos);
    if (next == std::wstring::npos) next = path.size();
    const std::wstring part = path.substr(pos, next - pos);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::wstring result = path.substr(0, rootLength);
  for (size_t i = 0; i < parts.size(); ++i) result += (i ? std::wstring(1, separator) : L"") + parts[i];
  const wchar_t last = path.empty() ? 0 : path.back();
  if ((last == L'\\' || last == L'/') && !parts.empty()) result += separator;
  return result;
}

std::wstring CurrentFolder() {
  char buffer[4096];
  return qw::Utf8ToWide(::getcwd(buffer, sizeof(buffer)) ? buffer : ".");
}

}  // namespace

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExW(lpFileName, GetFileExInfoStandard, &data) ? data.dwFileAttributes
                                                                         : INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (!lpFileName || !lpFileInformation || fInfoLevelId != GetFileExInfoStandard)
    return Fail(ERROR_INVALID_PARAMETER);
  const std::string path = Native(lpFileName);
  qw::FileStatus status;
  if (!status.QueryPath(path)) return qw::FailWithErrno(errno, path);
  auto* data = static_cast<LPWIN32_FILE_ATTRIBUTE_DATA>(lpFileInformation);
  data->dwFileAttributes = status.Attributes();
  data->ftCreationTime = status.CreationTime();
  data->ftLastAccessTime = status.LastAccessTime();
  data->ftLastWriteTime = status.LastWriteTime();
  data->nFileSizeHigh = static_cast<DWORD>(status.Size() >> 32);
  data->nFileSizeLow = static_cast<DWORD>(status.Size());
  return TRUE;
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
  const std::string path = Native(lpFileName);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return qw::FailWithErrno(errno, path);
  // Only the read-only attribute has a counterpart here: the write permission bits.
  const mode_t mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                                                  : (st.st_mode | S_IWUSR);
  if (::chmod(path.c_str(), mode & 07777) != 0) return qw::FailWithErrno(errno, path);
  return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, struct _SECURITY_ATTRIBUTES* lpSecurityAttributes) {
  if (!lpPathName || !*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  const std::string path = Native(lpPathName);
  if (::mkdir(path.c_str(), 0777) == 0) return TRUE;
  if (errno == ENOENT && MakeDriveFolder(lpPathName) && ::mkdir(path.c_str(), 0777) == 0) return TRUE;
  return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : qw::FailWithErrno(errno, path);
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  if (!lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  const std::string path = Native(lpPathName);
  if (::rmdir(path.c_str()) == 0) return TRUE;
  return errno == ENOTDIR ? Fail(ERROR_DIRECTORY) : qw::FailWithErrno(errno, path);
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  if (!lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
  const std::string path = Native(lpFileName);
  qw::ProfileCache::FlushFile(path);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return qw::FailWithErrno(errno, path);
  // Windows refuses to delete folders and read-only files.
  if (S_ISDIR(st.st_mode) || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return Fail(ERROR_ACCESS_DENIED);
  if (::unlink(path.c_str()) != 0) return qw::FailWithErrno(errno, path);
  return TRUE;
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  const std::string source = Native(lpExistingFileName);
  const std::string target = Native(lpNewFileName);
  qw::ProfileCache::FlushFile(source);
  qw::ProfileCache::FlushFile(target);
  return CopyNativeFile(source, target, bFailIfExists != FALSE);
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) return Fail(ERROR_NOT_SUPPORTED);
  const std::string source = Native(lpExistingFileName);
  const std::string target = Native(lpNewFileName);
  qw::ProfileCache::FlushFile(source);
  qw::ProfileCache::FlushFile(target);
  struct stat st;
  if (::lstat(source.c_str(), &st) != 0) return qw::FailWithErrno(errno, source);
  const bool replace = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0;
  if (replace && IsFolder(target)) return Fail(ERROR_ACCESS_DENIED);
  const bool moved = replace ? ::rename(source.c_str(), target.c_str()) == 0 : RenameNoReplace(source, target);
  if (moved) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (errno != EXDEV) return qw::FailWithErrno(errno, target);
  if (!(dwFlags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
  if (!CopyNativeFile(source, target, !replace)) return FALSE;
  if (::unlink(source.c_str()) != 0) return qw::FailWithErrno(errno, source);
  return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return CopyPathOut(TempFolder(), lpBuffer, nBufferLength);
}

UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) return Fail(ERROR_INVALID_PARAMETER);
  if (!IsFolder(Native(lpPathName))) return Fail(ERROR_DIRECTORY);
  if (uUnique != 0) {
    const std::wstring name = TempFileName(lpPathName, lpPrefixString, uUnique);
    if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
    std::wcscpy(lpTempFileName, name.c_str());
    return uUnique & 0xFFFFu;
  }
  for (int attempt = 0; attempt < 0xFFFF; ++attempt) {
    const UINT number = NextTempNumber();
    const std::wstring name = TempFileName(lpPathName, lpPrefixString, number);
    if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
    const std::string path = Native(name.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return qw::FailWithErrno(errno, path);
    ::close(fd);
    std::wcscpy(lpTempFileName, name.c_str());
    return number;
  }
  return Fail(ERROR_FILE_EXISTS);
}

DWORD WINAPI GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) {
  if (!lpszShortPath) return Fail(ERROR_INVALID_PARAMETER);
  const std::string path = Native(lpszShortPath);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return qw::FailWithErrno(errno, path);
  return CopyPathOut(lpszShortPath, lpszLongPath, cchBuffer);
}

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  if (!lpFileName || !*lpFileName) return Fail(ERROR_INVALID_NAME);
  const std::wstring path = lpFileName;
  std::wstring full;
  if (IsWindowsRooted(path)) {
    full = Canonical(path.substr(0, 2) + L"\\" + path.substr(2), 3, L'\\');
  } else if (path[0] == L'/' || path[0] == L'\\') {
    full = Canonical(L"/" + path.substr(1), 1, L'/');
  } else {
    full = Canonical(CurrentFolder() + L"/" + path, 1, L'/');
  }
  const DWORD result = CopyPathOut(full, lpBuffer, nBufferLength);
  if (lpFilePart && result < nBufferLength) {
    const size_t slash = full.find_last_of(L"\\/");
    const bool hasName = slash != std::wstring::npos && slash + 1 < full.size();
    *lpFilePart = hasName ? lpBuffer + slash + 1 : nullptr;
  }
  return result;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return CopyPathOut(CurrentFolder(), lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
  const std::string path = Native(lpPathName);
  if (::chdir(path.c_str()) != 0) return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : qw::FailWithErrno(errno);
  return TRUE;
}

BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  const std::string path = lpDirectoryName ? Native(lpDirectoryName) : std::string(".");
  struct statvfs vfs;
  if (::statvfs(path.c_str(), &vfs) != 0) return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : qw::FailWithErrno(errno);
  const ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = unit * vfs.f_bavail;
  if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = unit * vfs.f_blocks;
  if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = unit * vfs.f_bfree;
  return TRUE;
}
