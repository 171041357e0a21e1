// Memory prefetch.
#pragma once

#include "win/base.h"
#include "win/kernel.h"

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

WIN_EXTERN_C_END
