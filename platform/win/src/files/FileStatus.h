// What the Win32 calls report about a file: attributes, times and size.
#pragma once

#include <ctime>
#include <string>

#include "win/base.h"

namespace qw {

class FileStatus {
 public:
  // False with errno set when the entry cannot be examined.
  bool QueryPath(const std::string& nativePath);
  bool QueryDescriptor(int fd);

  DWORD Attributes() const { return attributes_; }
  bool IsDirectory() const;
  ULONGLONG Size() const { return size_; }
  FILETIME CreationTime() const { return creation_; }
  FILETIME LastAccessTime() const { return access_; }
  FILETIME LastWriteTime() const { return write_; }

  static FILETIME ToFileTime(const timespec& time);
  static timespec ToTimespec(const FILETIME& time);

 private:
  bool Query(int dirFd, const char* path, int flags);

  DWORD attributes_ = 0;
  ULONGLONG size_ = 0;
  FILETIME creation_{};
  FILETIME access_{};
  FILETIME write_{};
};

}  // namespace qw
