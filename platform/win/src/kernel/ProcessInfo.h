// What /proc tells about a process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qw {

struct ProcessInfo {
  pid_t pid = 0;
  pid_t parentPid = 0;
  uid_t owner = 0;
  int threads = 0;
  std::string imagePath;  // empty when it cannot be read
  std::string name;       // the image's file name, else the kernel's short name
  uint64_t startUnixMs = 0;
  uint64_t kernelMs = 0;
  uint64_t userMs = 0;
};

std::optional<ProcessInfo> ReadProcessInfo(pid_t pid);
// Every process of the calling user, by ascending id.
std::vector<ProcessInfo> ListOwnProcesses();

}  // namespace qw
