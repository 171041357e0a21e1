#include "FileMappingObject.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "NamedMutexLock.h"
#include "win/kernel.h"

namespace qw {
namespace {

std::string SharedMemoryName(const std::wstring& name) {
  return "/qorvi-" + std::to_string(::getuid()) + "-" + EscapeObjectName(name);
}

uint64_t SizeOf(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOSPC:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace

std::shared_ptr<FileMappingObject> FileMappingObject::OpenOrCreate(const std::wstring& name, uint64_t size,
                                                                   bool& existed, DWORD& error) {
  existed = false;
  if (size == 0) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  std::string createdName;
  int fd;
  if (name.empty()) {
    fd = ::memfd_create("qorvi-mapping", MFD_CLOEXEC);
  } else {
    const std::string shmName = SharedMemoryName(name);
    fd = ::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      createdName = shmName;
    } else if (errno == EEXIST) {
      existed = true;
      fd = ::shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0600);
    }
  }
  if (fd < 0) {
    error = ErrorFromErrno(errno);
    return nullptr;
  }
  if (!existed && ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    error = ErrorFromErrno(errno);
    if (!createdName.empty()) ::shm_unlink(createdName.c_str());
    ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<FileMappingObject>(new FileMappingObject(fd, SizeOf(fd), createdName));
}

std::shared_ptr<FileMappingObject> FileMappingObject::Open(const std::wstring& name, DWORD& error) {
  const int fd = ::shm_open(SharedMemoryName(name).c_str(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = ErrorFromErrno(errno);
    return nullptr;
  }
  return std::shared_ptr<FileMappingObject>(new FileMappingObject(fd, SizeOf(fd), {}));
}

FileMappingObject::~FileMappingObject() {
  if (!createdName_.empty()) ::shm_unlink(createdName_.c_str());
  ::close(fd_);
}

}  // namespace qw
