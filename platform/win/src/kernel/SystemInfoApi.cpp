#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstring>

#include "qw/host/UsableProcessors.h"
#include "win/kernel.h"

WIN_EXTERN_C_BEGIN

void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
  std::memset(lpSystemInfo, 0, sizeof(*lpSystemInfo));
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  lpSystemInfo->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  lpSystemInfo->dwPageSize = static_cast<DWORD>(pageSize > 0 ? pageSize : 4096);
  lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFULL);
  // Worker counts follow the processors this process may run on: its affinity
  // (taskset) and a container's CPU quota, not every processor that is online.
  lpSystemInfo->dwNumberOfProcessors = qw::host::UsableProcessors();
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
