// The per-user lock file behind a named mutex, so that other processes of the
// same user see that the name exists. Every process that has the mutex holds
// a shared flock on the file; the first one found it free.
#pragma once

#include <memory>
#include <string>

namespace qw {

class NamedMutexLock {
 public:
  // Null when the lock file cannot be made.
  static std::unique_ptr<NamedMutexLock> Take(const std::wstring& name);
  // True when another process held the name already (open only then).
  static bool HeldElsewhere(const std::wstring& name);

  ~NamedMutexLock();
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;

  bool ExistedBefore() const { return existedBefore_; }

 private:
  NamedMutexLock(int fd, bool existedBefore) : fd_(fd), existedBefore_(existedBefore) {}

  int fd_;
  bool existedBefore_;
};

// The folder for per-user runtime files: $XDG_RUNTIME_DIR/qorvi, else
// /tmp/qorvi-<uid>; created with mode 0700 and refused when another user owns it.
std::string UserRuntimeFolder();
// A file-name-safe form of an object name (bytes outside [A-Za-z0-9._-] as %XX).
std::string EscapeObjectName(const std::wstring& name);

}  // namespace qw
