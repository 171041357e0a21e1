#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PseudoHandles.h"
#include "memoryapi.h"
#include "win/kernel.h"

#if defined(__SANITIZE_ADDRESS__)
#define QW_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QW_LEAK_CHECKED 1
#endif
#endif
#ifdef QW_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A reserved region: an inaccessible private mapping whose committed pages are
// made read-write. Decommitted pages are dropped, so a new commit reads zeros.
struct Region {
  size_t pages;
  DWORD protect;
  std::vector<bool> committed;
};

struct RegionTable {
  std::mutex mutex;
  std::map<uintptr_t, Region> regions;
};

RegionTable& Regions() {
  static RegionTable* table = new RegionTable;
  return *table;
}

size_t PageSize() {
  static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

LPVOID FailNull(DWORD error) {
  SetLastError(error);
  return nullptr;
}

BOOL FailFalse(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The region containing `address`, or end().
std::map<uintptr_t, Region>::iterator FindRegion(RegionTable& table, uintptr_t address) {
  auto it = table.regions.upper_bound(address);
  if (it == table.regions.begin()) return table.regions.end();
  --it;
  return address < it->first + it->second.pages * PageSize() ? it : table.regions.end();
}

int ProtectionOf(DWORD protect) {
  switch (protect) {
    case PAGE_READONLY:
      return PROT_READ;
    case PAGE_NOACCESS:
      return PROT_NONE;
    default:
      return PROT_READ | PROT_WRITE;
  }
}

bool ValidProtection(DWORD protect) {
  return protect == PAGE_READWRITE || protect == PAGE_READONLY || protect == PAGE_NOACCESS;
}

// Commits the pages of [address, address + size) inside a region.
bool CommitPages(uintptr_t base, Region& region, uintptr_t address, size_t size, DWORD protect) {
  const size_t first = (address - base) / PageSize();
  const size_t last = (address + size - 1 - base) / PageSize();
  if (last >= region.pages) return false;
  void* start = reinterpret_cast<void*>(base + first * PageSize());
  if (::mprotect(start, (last - first + 1) * PageSize(), ProtectionOf(protect)) != 0) return false;
  for (size_t page = first; page <= last; ++page) region.committed[page] = true;
  return true;
}

bool DecommitPages(uintptr_t base, Region& region, uintptr_t address, size_t size) {
  const size_t first = (address - base) / PageSize();
  const size_t last = size == 0 ? region.pages - 1 : (address + size - 1 - base) / PageSize();
  if (last >= region.pages) return false;
  void* start = reinterpret_cast<void*>(base + first * PageSize());
  const size_t length = (last - first + 1) * PageSize();
  if (::madvise(start, length, MADV_DONTNEED) != 0 || ::mprotect(start, length, PROT_NONE) != 0) return false;
  for (size_t page = first; page <= last; ++page) region.committed[page] = false;
  return true;
}

void* MapPages(size_t length) {
  return ::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
}

// Pools build objects in these pages that hold the only pointers to heap blocks:
// the leak checker scans a region's readable pages as it scans global data.
void WatchForLeakChecks(void* base, size_t length) {
#ifdef QW_LEAK_CHECKED
  __lsan_register_root_region(base, length);
#endif
}

void UnwatchForLeakChecks(void* base, size_t length) {
#ifdef QW_LEAK_CHECKED
  __lsan_unregister_root_region(base, length);
#endif
}

// Large pages are the system's transparent huge pages, asked for on the
// region; "never" in the system's setting means there are none.
size_t HugePageSize() {
  static const size_t size = [] {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    if (modes.empty() || modes.find("[never]") != std::string::npos) return size_t{0};
    std::ifstream pageSize("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
    size_t bytes = 0;
    pageSize >> bytes;
    return bytes;
  }();
  return size;
}

// A region aligned to the large page, read-write and faulted in whole: one
// fault a large page instead of one a small page on first touch. The pages
// are faulted in before the table is locked, as that takes a while.
LPVOID ReserveLargePages(RegionTable& table, SIZE_T size, DWORD protect) {
  const size_t large = HugePageSize();
  if (large == 0 || size % large != 0 || protect != PAGE_READWRITE) return FailNull(ERROR_INVALID_PARAMETER);
  void* mapped = MapPages(size + large);
  if (mapped == MAP_FAILED) return FailNull(ERROR_NOT_ENOUGH_MEMORY);
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t base = (start + large - 1) / large * large;
  if (base > start) ::munmap(mapped, base - start);
  ::munmap(reinterpret_cast<void*>(base + size), start + large - base);
  void* region = reinterpret_cast<void*>(base);
  if (::mprotect(region, size, PROT_READ | PROT_WRITE) != 0 || ::madvise(region, size, MADV_HUGEPAGE) != 0 ||
      ::madvise(region, size, MADV_POPULATE_WRITE) != 0) {
    ::munmap(region, size);
    return FailNull(ERROR_NOT_ENOUGH_MEMORY);
  }
  const size_t pages = size / PageSize();
  std::lock_guard lock(table.mutex);
  table.regions[base] = Region{pages, protect, std::vector<bool>(pages, true)};
  WatchForLeakChecks(region, size);
  return region;
}

LPVOID Reserve(RegionTable& table, SIZE_T size, DWORD protect) {
  const size_t pages = (size + PageSize() - 1) / PageSize();
  const size_t length = pages * PageSize();
  void* base = MapPages(length);
  if (base == MAP_FAILED) return FailNull(ERROR_NOT_ENOUGH_MEMORY);
  table.regions[reinterpret_cast<uintptr_t>(base)] = Region{pages, protect, std::vector<bool>(pages, false)};
  WatchForLeakChecks(base, length);
  return base;
}

}  // namespace

WIN_EXTERN_C_BEGIN

LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect) {
  if (dwSize == 0 || !ValidProtection(flProtect) || !(flAllocationType & (MEM_COMMIT | MEM_RESERVE))) {
    return FailNull(ERROR_INVALID_PARAMETER);
  }
  auto& table = Regions();
  const bool reserve = (flAllocationType & MEM_RESERVE) != 0;
  if (reserve && lpAddress) return FailNull(ERROR_INVALID_ADDRESS);  // placement is not offered
  if (flAllocationType & MEM_LARGE_PAGES) {
    if (!reserve || !(flAllocationType & MEM_COMMIT)) return FailNull(ERROR_INVALID_PARAMETER);
    return ReserveLargePages(table, dwSize, flProtect);
  }
  std::lock_guard lock(table.mutex);
  if (reserve) {
    LPVOID base = Reserve(table, dwSize, flProtect);
    if (!base || !(flAllocationType & MEM_COMMIT)) return base;
    auto& region = table.regions[reinterpret_cast<uintptr_t>(base)];
    if (!CommitPages(reinterpret_cast<uintptr_t>(base), region, reinterpret_cast<uintptr_t>(base), dwSize, flProtect)) {
      return FailNull(ERROR_NOT_ENOUGH_MEMORY);
    }
    return base;
  }
  const auto address = reinterpret_cast<uintptr_t>(lpAddress);
  auto it = FindRegion(table, address);
  if (!lpAddress || it == table.regions.end()) return FailNull(ERROR_INVALID_ADDRESS);
  if (!CommitPages(it->first, it->second, address, dwSize, flProtect)) return FailNull(ERROR_INVALID_ADDRESS);
  return reinterpret_cast<LPVOID>(address - address % PageSize());
}

BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
  auto& table = Regions();
  std::lock_guard lock(table.mutex);
  const auto address = reinterpret_cast<uintptr_t>(lpAddress);
  auto it = FindRegion(table, address);
  if (it == table.regions.end()) return FailFalse(ERROR_INVALID_ADDRESS);
  if (dwFreeType == MEM_RELEASE) {
    if (dwSize != 0 || address != it->first) return FailFalse(ERROR_INVALID_PARAMETER);
    UnwatchForLeakChecks(lpAddress, it->second.pages * PageSize());
    ::munmap(lpAddress, it->second.pages * PageSize());
    table.regions.erase(it);
    return TRUE;
  }
  if (dwFreeType != MEM_DECOMMIT) return FailFalse(ERROR_INVALID_PARAMETER);
  if (dwSize == 0 && address != it->first) return FailFalse(ERROR_INVALID_PARAMETER);
  return DecommitPages(it->first, it->second, address, dwSize) ? TRUE : FailFalse(ERROR_INVALID_ADDRESS);
}

// Describes the run of pages from `lpAddress` that share one state.
SIZE_T WINAPI VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, SIZE_T dwLength) {
  if (!lpBuffer || dwLength < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  auto& table = Regions();
  std::lock_guard lock(table.mutex);
  const auto address = reinterpret_cast<uintptr_t>(lpAddress);
  const uintptr_t page = address - address % PageSize();
  MEMORY_BASIC_INFORMATION info{};
  info.BaseAddress = reinterpret_cast<PVOID>(page);
  auto it = FindRegion(table, address);
  if (it == table.regions.end()) {
    info.State = MEM_FREE;
    info.Protect = PAGE_NOACCESS;
    info.RegionSize = PageSize();
  } else {
    const Region& region = it->second;
    const size_t first = (page - it->first) / PageSize();
    size_t last = first;
    while (last + 1 < region.pages && region.committed[last + 1] == region.committed[first]) ++last;
    info.AllocationBase = reinterpret_cast<PVOID>(it->first);
    info.AllocationProtect = region.protect;
    info.RegionSize = (last - first + 1) * PageSize();
    info.State = region.committed[first] ? MEM_COMMIT : MEM_RESERVE;
    info.Protect = region.committed[first] ? region.protect : 0;
    info.Type = MEM_PRIVATE;
  }
  *lpBuffer = info;
  return sizeof(info);
}

// Faults the pages in writable without changing what they hold, so it may run
// while other threads use them. The region table is not locked meanwhile: a
// range freed in between makes the call fail and touches nothing.
BOOL WINAPI PrefetchVirtualMemory(HANDLE hProcess, ULONG_PTR NumberOfEntries, PWIN32_MEMORY_RANGE_ENTRY VirtualAddresses,
                                  ULONG Flags) {
  if (hProcess != qw::kCurrentProcessHandle || Flags != 0 || (NumberOfEntries != 0 && !VirtualAddresses)) {
    return FailFalse(ERROR_INVALID_PARAMETER);
  }
  for (ULONG_PTR i = 0; i < NumberOfEntries; ++i) {
    const auto address = reinterpret_cast<uintptr_t>(VirtualAddresses[i].VirtualAddress);
    const uintptr_t first = address - address % PageSize();
    const uintptr_t end = address + VirtualAddresses[i].NumberOfBytes;
    if (end <= first) continue;
    if (::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) != 0) {
      return FailFalse(ERROR_INVALID_ADDRESS);
    }
  }
  return TRUE;
}

SIZE_T WINAPI GetLargePageMinimum(void) { return HugePageSize(); }

WIN_EXTERN_C_END
