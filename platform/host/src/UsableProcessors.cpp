#include "qw/host/UsableProcessors.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace qw::host {

namespace {

// The CPU time the process's cgroup (v2) and its parents allow, in whole
// processors; 0 when none sets a quota.
long CgroupQuotaProcessors() {
  std::ifstream membership("/proc/self/cgroup");
  std::string line;
  std::string group;
  while (std::getline(membership, line)) {
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  }
  if (group.empty()) return 0;
  long fewest = 0;
  for (;;) {
    std::ifstream limit("/sys/fs/cgroup" + group + "/cpu.max");
    std::string quota;
    long period = 0;
    if (limit >> quota >> period && quota != "max" && period > 0) {
      const long processors = std::max(1L, (std::stol(quota) + period - 1) / period);
      fewest = fewest == 0 ? processors : std::min(fewest, processors);
    }
    if (group.empty() || group == "/") break;
    group.erase(group.rfind('/'));
  }
  return fewest;
}

}  // namespace

unsigned UsableProcessors() {
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0) processors = CPU_COUNT(&allowed);
  if (const long quota = CgroupQuotaProcessors(); quota > 0) processors = std::min(processors, quota);
  return static_cast<unsigned>(std::max(1L, processors));
}

}  // namespace qw::host
