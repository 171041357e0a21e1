#include "files/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "win/fileapi.h"

namespace qw {
namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kEpochDifference = 116444736000000000ULL;

timespec FromStatx(const statx_timestamp& t) { return timespec{t.tv_sec, static_cast<long>(t.tv_nsec)}; }

DWORD AttributesOf(const struct statx& st) {
  DWORD attributes = S_ISDIR(st.stx_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

}  // namespace

FILETIME FileStatus::ToFileTime(const timespec& time) {
  const ULONGLONG ticks = kEpochDifference + static_cast<ULONGLONG>(time.tv_sec) * 10000000ULL +
                          static_cast<ULONGLONG>(time.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

timespec FileStatus::ToTimespec(const FILETIME& time) {
  const ULONGLONG ticks = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  const auto sinceEpoch = static_cast<LONGLONG>(ticks - kEpochDifference);
  LONGLONG seconds = sinceEpoch / 10000000;
  LONGLONG rest = sinceEpoch % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  return timespec{static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

bool FileStatus::IsDirectory() const { return (attributes_ & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool FileStatus::QueryPath(const std::string& nativePath) { return Query(AT_FDCWD, nativePath.c_str(), 0); }

bool FileStatus::QueryDescriptor(int fd) { return Query(fd, "", AT_EMPTY_PATH); }

bool FileStatus::Query(int dirFd, const char* path, int flags) {
  struct statx st;
  if (::statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return false;
  attributes_ = AttributesOf(st);
  size_ = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
  const bool hasBirth = (st.stx_mask & STATX_BTIME) != 0;
  creation_ = ToFileTime(FromStatx(hasBirth ? st.stx_btime : st.stx_mtime));
  access_ = ToFileTime(FromStatx(st.stx_atime));
  write_ = ToFileTime(FromStatx(st.stx_mtime));
  return true;
}

}  // namespace qw
