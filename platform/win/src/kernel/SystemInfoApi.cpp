#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "win/kernel.h"

namespace {

// The CPU time a cgroup (v2) and its parents allow, in whole processors; 0 when
// none sets a quota.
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

// Worker counts follow the processors this process may run on: its affinity
// (taskset) and a container's CPU quota, not every processor that is online.
DWORD UsableProcessors() {
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0) processors = CPU_COUNT(&allowed);
  if (const long quota = CgroupQuotaProcessors(); quota > 0) processors = std::min(processors, quota);
  return static_cast<DWORD>(std::max(1L, processors));
}

}  // namespace

WIN_EXTERN_C_BEGIN

void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
  std::memset(lpSystemInfo, 0, sizeof(*lpSystemInfo));
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  lpSystemInfo->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  lpSystemInfo->dwPageSize = static_cast<DWORD>(pageSize > 0 ? pageSize : 4096);
  lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFULL);
  lpSystemInfo->dwNumberOfProcessors = UsableProcessors();
  lpSystemInfo->dwActiveProcessorMask =
      lpSystemInfo->dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << lpSystemInfo->dwNumberOfProcessors) - 1;
  lpSystemInfo->dwProcessorType = 8664;
  lpSystemInfo->dwAllocationGranularity = 65536;
}

BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer) {
  struct sysinfo info;
  if (!lpBuffer || lpBuffer->dwLength != sizeof(MEMORYSTATUSEX) || ::sysinfo(&info) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ULONGLONG unit = info.mem_unit ? info.mem_unit : 1;
  lpBuffer->ullTotalPhys = info.totalram * unit;
  lpBuffer->ullAvailPhys = (info.freeram + info.bufferram) * unit;
  lpBuffer->ullTotalPageFile = (info.totalram + info.totalswap) * unit;
  lpBuffer->ullAvailPageFile = (info.freeram + info.freeswap) * unit;
  lpBuffer->ullTotalVirtual = 0x7FFFFFFE0000ULL;
  lpBuffer->ullAvailVirtual = lpBuffer->ullTotalVirtual;
  lpBuffer->ullAvailExtendedVirtual = 0;
  lpBuffer->dwMemoryLoad =
      lpBuffer->ullTotalPhys ? static_cast<DWORD>(100 - lpBuffer->ullAvailPhys * 100 / lpBuffer->ullTotalPhys) : 0;
  return TRUE;
}

WIN_EXTERN_C_END
