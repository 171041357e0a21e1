// The kernel object behind a file HANDLE: an open descriptor, closed when the
// last handle to it closes.
#pragma once

#include <memory>
#include <string>

#include "qw/KernelObject.h"

namespace qw {

class FileObject : public KernelObject {
 public:
  FileObject(int fd, std::string nativePath, bool deleteOnClose);
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int Descriptor() const { return fd_; }
  const std::string& NativePath() const { return nativePath_; }

  // The object of a file handle; none (and ERROR_INVALID_HANDLE) for anything else.
  static std::shared_ptr<FileObject> FromHandle(HANDLE handle);

 private:
  const int fd_;
  const std::string nativePath_;
  const bool deleteOnClose_;
};

// The descriptor of a file handle, or -1; for the other parts of the stand-in
// (file mappings) that work on the open file.
int FileDescriptorOf(HANDLE handle);

}  // namespace qw
