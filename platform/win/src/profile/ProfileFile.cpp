#include "profile/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "qw/Platform.h"

namespace qw {
namespace {

std::atomic<bool> renameFails{false};

std::mutex& LockForPath(const std::string& path) {
  // Never destroyed: objects with static lifetime flush their settings from their
  // destructors, which may run after this file's statics are gone.
  static auto* tableLock = new std::mutex;
  static auto* locks = new std::unordered_map<std::string, std::unique_ptr<std::mutex>>;
  std::lock_guard<std::mutex> guard(*tableLock);
  auto& lock = (*locks)[path];
  if (!lock) lock = std::make_unique<std::mutex>();
  return *lock;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EIO: return ERROR_READ_FAULT;
    default: return ERROR_WRITE_FAULT;
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::string& bytes) {
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(chunk, static_cast<size_t>(n));
  }
}

// Creates a file beside `target` that no other writer uses.
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "." + base + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

ProfileFile::ProfileFile(std::string nativePath) : path_(std::move(nativePath)) {}

void ProfileFile::SetRenameFailsForTesting(bool fails) { renameFails.store(fails); }

DWORD ProfileFile::Read(const std::function<void(const IniDocument&)>& read) const {
  std::lock_guard<std::mutex> guard(LockForPath(path_));
  std::string bytes;
  bool exists = false;
  const DWORD error = Load(bytes, exists);
  if (error != ERROR_SUCCESS) {
    read(IniDocument(TextEncoding::Ansi, AnsiCodePage()));
    return error;
  }
  read(IniDocument::FromBytes(bytes, AnsiCodePage()));
  return exists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

DWORD ProfileFile::Modify(const std::function<bool(IniDocument&)>& edit, const NewFile& newFile) const {
  std::lock_guard<std::mutex> guard(LockForPath(path_));
  std::string bytes;
  bool exists = false;
  if (const DWORD error = Load(bytes, exists); error != ERROR_SUCCESS) return error;
  IniDocument document =
      exists ? IniDocument::FromBytes(bytes, AnsiCodePage()) : IniDocument(newFile.encoding, AnsiCodePage());
  if (!edit(document)) return ERROR_SUCCESS;
  const std::string changed = document.ToBytes();
  if (exists && changed == bytes) return ERROR_SUCCESS;
  return Replace(changed, exists, newFile);
}

DWORD ProfileFile::Load(std::string& bytes, bool& exists) const {
  exists = false;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ERROR_SUCCESS : ErrorFromErrno(errno);
  const bool ok = ReadAll(fd, bytes);
  const int readError = errno;
  ::close(fd);
  if (!ok) return ErrorFromErrno(readError);
  exists = true;
  return ERROR_SUCCESS;
}

// A symbolic link is kept: the file it points to is replaced.
std::string ProfileFile::TargetPath() const {
  struct stat st;
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path_;
  char resolved[PATH_MAX];
  return ::realpath(path_.c_str(), resolved) ? std::string(resolved) : path_;
}

DWORD ProfileFile::Replace(const std::string& bytes, bool exists, const NewFile& newFile) const {
  const std::string target = TargetPath();
  struct stat old;
  const bool keepOwnership = exists && ::stat(target.c_str(), &old) == 0;
  std::string temporary;
  const int fd = CreateTemporary(target, keepOwnership ? (old.st_mode & 07777) : newFile.mode, temporary);
  if (fd < 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
  int error = WriteAll(fd, bytes) ? 0 : errno;
  if (!error && keepOwnership && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  // Without privileges the owner cannot be kept; the file then belongs to the writer.
  if (!error && keepOwnership && ::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && renameFails.load()) error = EACCES;
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return ErrorFromErrno(error);
  }
  return ERROR_SUCCESS;
}

}  // namespace qw
