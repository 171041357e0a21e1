// A shared-memory section over POSIX shared memory. Named sections are
// visible to other processes of the same user (mode 0600).
#pragma once

#include <memory>
#include <string>

#include "qw/KernelObject.h"

namespace qw {

class FileMappingObject : public KernelObject {
 public:
  // Opens the section of that name or creates it with `size` bytes; an
  // unnamed section is private to this process. Null with `error` on failure.
  static std::shared_ptr<FileMappingObject> OpenOrCreate(const std::wstring& name, uint64_t size, bool& existed,
                                                         DWORD& error);
  static std::shared_ptr<FileMappingObject> Open(const std::wstring& name, DWORD& error);
  ~FileMappingObject() override;

  int Descriptor() const { return fd_; }
  uint64_t Size() const { return size_; }

 private:
  FileMappingObject(int fd, uint64_t size, std::string createdName) : fd_(fd), size_(size), createdName_(std::move(createdName)) {}

  const int fd_;
  const uint64_t size_;
  const std::string createdName_;  // unlinked when this process, its creator, lets it go
};

}  // namespace qw
