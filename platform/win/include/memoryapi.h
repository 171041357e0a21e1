// Memory prefetch and large pages.
#pragma once

#include "win/base.h"
#include "win/kernel.h"

#define MEM_LARGE_PAGES 0x20000000

WIN_EXTERN_C_BEGIN

typedef struct _WIN32_MEMORY_RANGE_ENTRY {
  PVOID VirtualAddress;
  SIZE_T NumberOfBytes;
} WIN32_MEMORY_RANGE_ENTRY, *PWIN32_MEMORY_RANGE_ENTRY;

// Brings committed pages of the own process into memory ahead of their first
// use; the call returns when they are in. Fails for another process or for
// pages not committed.
WINBASEAPI BOOL WINAPI PrefetchVirtualMemory(HANDLE hProcess, ULONG_PTR NumberOfEntries,
                                             PWIN32_MEMORY_RANGE_ENTRY VirtualAddresses, ULONG Flags);

// The size and alignment of a large page; 0 when the system offers none. A
// region of large pages (MEM_LARGE_PAGES with MEM_RESERVE | MEM_COMMIT, its
// size a whole number of them) is resident from the start and released whole.
WINBASEAPI SIZE_T WINAPI GetLargePageMinimum(void);

WIN_EXTERN_C_END
