#include "files/FileObject.h"

#include <unistd.h>

#include "crash/CrashSignals.h"

namespace qw {

FileObject::FileObject(int fd, std::string nativePath, bool deleteOnClose)
    : fd_(fd), nativePath_(std::move(nativePath)), deleteOnClose_(deleteOnClose) {}

FileObject::~FileObject() {
  if (deleteOnClose_) ::unlink(nativePath_.c_str());
  ::close(fd_);
}

std::shared_ptr<FileObject> FileObject::FromHandle(HANDLE handle) {
  auto file = LookupHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

int FileDescriptorOf(HANDLE handle) {
  if (const int report = CrashReportDescriptor(handle); report >= 0) return report;
  const auto file = LookupHandleAs<FileObject>(handle);
  return file ? file->Descriptor() : -1;
}

}  // namespace qw
