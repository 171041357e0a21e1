/*
 * Loads a profile file whole and replaces it whole, reporting failures as Windows error codes.
 * Load returns the bytes together with a Stamp of the file's identity, size and times;
 * CurrentStamp takes a fresh one to compare, and SettledBefore tells whether a stamp is old enough
 * to rely on. Replace writes a temporary file beside the target, renames it over the target and
 * hands back the new stamp.
 */
#include "profile/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <tuple>

namespace qw {
namespace {

std::atomic<bool> renameFails{false};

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
    // A write of zero bytes sets no errno, so one is supplied for the caller to report.
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    // A write may take fewer bytes than asked; the next one goes on from there.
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
  // The temporary file shares the target's folder because a rename cannot cross file systems.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id separates processes and the counter separates threads: for "/p/a.ini",
    // process 12 starts with "/p/.a.ini.tmp12.0".
    name = folder + "." + base + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // Only a name already taken is worth another try; any other error goes back at once with errno
    // intact.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}


// Two seconds covers the coarsest grain of the file systems a profile may lie on.
constexpr time_t kTimeGrainSeconds = 2;

bool Before(const timespec& a, const timespec& b) {
  return std::tie(a.tv_sec, a.tv_nsec) < std::tie(b.tv_sec, b.tv_nsec);
}

ProfileFile::Stamp StampOf(const struct stat& st) {
  ProfileFile::Stamp stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified = st.st_mtim;
  stamp.changed = st.st_ctim;
  return stamp;
}

bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

ProfileFile::ProfileFile(std::string nativePath) : path_(std::move(nativePath)) {}

void ProfileFile::SetRenameFailsForTesting(bool fails) { renameFails.store(fails); }

bool ProfileFile::Stamp::operator==(const Stamp& other) const {
  if (exists != other.exists) return false;
  // Two absent files are equal, whatever the other fields hold.
  if (!exists) return true;
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
         changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

// Within one grain of the clock a second change can leave the same times, so a recent stamp cannot
// prove the file unchanged. Seen at 100.5 seconds, the limit is 98.5: times of 98.4 are settled,
// 98.5 and 99 are not.
bool ProfileFile::Stamp::SettledBefore(const timespec& seen) const {
  if (!exists) return true;
  timespec limit = seen;
  limit.tv_sec -= kTimeGrainSeconds;
  return Before(modified, limit) && Before(changed, limit);
}

timespec ProfileFile::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// A missing file is no error: it gives success and a stamp whose exists is false.
DWORD ProfileFile::CurrentStamp(Stamp& stamp) const {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) {
    stamp = Stamp{};
    return IsAbsence(errno) ? ERROR_SUCCESS : ErrorFromErrno(errno);
  }
  stamp = StampOf(st);
  return ERROR_SUCCESS;
}

DWORD ProfileFile::Load(std::string& bytes, Stamp& stamp, timespec& started) const {
  bytes.clear();
  stamp = Stamp{};
  // Taken before the open, so a change made during the read cannot look older than the read.
  started = Now();
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IsAbsence(errno) ? ERROR_SUCCESS : ErrorFromErrno(errno);
  struct stat st;
  // The open descriptor is examined rather than the path, so stamp and bytes belong to the same
  // file even if another is renamed into place meanwhile.
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) stamp = StampOf(st);
  ok = ok && ReadAll(fd, bytes);
  // Saved first because close may overwrite errno.
  const int readError = errno;
  ::close(fd);
  if (!ok) {
    stamp = Stamp{};
    return ErrorFromErrno(readError);
  }
  return ERROR_SUCCESS;
}

// A symbolic link is kept: the file it points to is replaced.
std::string ProfileFile::TargetPath() const {
  struct stat st;
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path_;
  char resolved[PATH_MAX];
  return ::realpath(path_.c_str(), resolved) ? std::string(resolved) : path_;
}

// The rename swaps the file in one step, so a reader opening the path finds the old content or the
// new, never a half-written file.
DWORD ProfileFile::Replace(const std::string& bytes, const NewFile& newFile, Stamp& written) const {
  const std::string target = TargetPath();
  struct stat old;
  const bool keepOwnership = ::stat(target.c_str(), &old) == 0;
  std::string temporary;
  const int fd = CreateTemporary(target, keepOwnership ? (old.st_mode & 07777) : newFile.mode, temporary);
  // The open creates the file, so ENOENT here means that the folder is missing.
  if (fd < 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
  int error = WriteAll(fd, bytes) ? 0 : errno;
  // The umask may have narrowed the mode given to open: 0666 under 022 became 0644. This restores
  // the old file's bits.
  if (!error && keepOwnership && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  // Without privileges the owner cannot be kept; the file then belongs to the writer.
  if (!error && keepOwnership && ::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) error = errno;
  struct stat made;
  if (!error && ::fstat(fd, &made) != 0) error = errno;
  // Some file systems report a failed write only at close, so the result is checked before the
  // rename can put the file in place.
  if (::close(fd) != 0 && !error) error = errno;
  // The simulated failure comes after the writing, so it takes the same clean-up path as a real
  // one and leaves the target untouched.
  if (!error && renameFails.load()) error = EACCES;
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return ErrorFromErrno(error);
  }
  // The rename itself may move the change time: the stamp is taken after it. Should
  // another writer have replaced the file meanwhile, the stamp is recent, and
  // the cache compares the bytes before it trusts them.
  ::stat(target.c_str(), &made);
  written = StampOf(made);
  return ERROR_SUCCESS;
}

}  // namespace qw
