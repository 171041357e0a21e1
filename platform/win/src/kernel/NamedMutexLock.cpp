#include "NamedMutexLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "qw/Paths.h"

namespace qw {
namespace {

bool IsPrivateFolder(const std::string& folder) {
  struct stat st;
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

std::string LockFilePath(const std::wstring& name) {
  const std::string folder = UserRuntimeFolder();
  return folder.empty() ? std::string() : folder + "/mutex-" + EscapeObjectName(name) + ".lock";
}

int OpenLockFile(const std::wstring& name) {
  const std::string path = LockFilePath(name);
  if (path.empty()) return -1;
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string UserRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime && *runtime ? std::string(runtime) + "/qorvi"
                                                  : "/tmp/qorvi-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  return IsPrivateFolder(folder) ? folder : std::string();
}

std::string EscapeObjectName(const std::wstring& name) {
  std::string escaped;
  for (unsigned char c : WideToUtf8(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
        c == '-') {
      escaped += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      escaped += hex;
    }
  }
  return escaped;
}

std::unique_ptr<NamedMutexLock> NamedMutexLock::Take(const std::wstring& name) {
  const int fd = OpenLockFile(name);
  if (fd < 0) return nullptr;
  const bool first = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::flock(fd, LOCK_SH);
  return std::unique_ptr<NamedMutexLock>(new NamedMutexLock(fd, !first));
}

bool NamedMutexLock::HeldElsewhere(const std::wstring& name) {
  const std::string path = LockFilePath(name);
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

NamedMutexLock::~NamedMutexLock() { ::close(fd_); }

}  // namespace qw
