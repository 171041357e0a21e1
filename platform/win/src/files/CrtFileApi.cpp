// The C library's wide file calls over the native ones.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "profile/ProfileCache.h"
#include "qw/Paths.h"
#include "win/fileapi.h"

namespace {

std::string Native(const wchar_t* path) { return qw::ToNativePath(std::wstring(path)); }

// fopen modes without the Windows-only text flag and encoding option.
std::string NarrowMode(const wchar_t* mode) {
  std::string narrow;
  for (const wchar_t* p = mode; *p && *p != L','; ++p) {
    if (*p != L't' && *p != L' ') narrow += static_cast<char>(*p);
  }
  return narrow;
}

}  // namespace

int _waccess(const wchar_t* path, int mode) {
  if (!path) return errno = EINVAL, -1;
  return ::access(Native(path).c_str(), mode & (R_OK | W_OK));
}

int _wstat(const wchar_t* path, struct _stat* buffer) {
  if (!path || !buffer) return errno = EINVAL, -1;
  return ::stat(Native(path).c_str(), buffer);
}

FILE* _wfopen(const wchar_t* filename, const wchar_t* mode) {
  if (!filename || !mode) return errno = EINVAL, nullptr;
  const std::string path = Native(filename);
  qw::ProfileCache::FlushFile(path);
  return ::fopen(path.c_str(), NarrowMode(mode).c_str());
}

int _wmkdir(const wchar_t* dirname) {
  if (!dirname) return errno = EINVAL, -1;
  return ::mkdir(Native(dirname).c_str(), 0777);
}

int _wrmdir(const wchar_t* dirname) {
  if (!dirname) return errno = EINVAL, -1;
  return ::rmdir(Native(dirname).c_str());
}

int _wremove(const wchar_t* path) {
  if (!path) return errno = EINVAL, -1;
  return ::remove(Native(path).c_str());
}

int _wunlink(const wchar_t* filename) {
  if (!filename) return errno = EINVAL, -1;
  return ::unlink(Native(filename).c_str());
}

// Unlike POSIX rename, the Windows one never replaces an existing file.
int _wrename(const wchar_t* oldname, const wchar_t* newname) {
  if (!oldname || !newname) return errno = EINVAL, -1;
  const std::string target = Native(newname);
  if (::renameat2(AT_FDCWD, Native(oldname).c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) errno = EACCES;
  return -1;
}
