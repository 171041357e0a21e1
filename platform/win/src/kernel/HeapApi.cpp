#include <malloc.h>

#include <cstdint>

#include "heapapi.h"
#include "win/kernel.h"

namespace {

// malloc's heap is the only one: its handle is a tagged value that no
// allocation and no kernel object ever has.
const HANDLE kProcessHeap = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7E0000000010));

}  // namespace

WIN_EXTERN_C_BEGIN

HANDLE WINAPI GetProcessHeap(void) { return kProcessHeap; }

// The heap keeps what is freed for later allocations; after a peak that is
// resident memory nobody uses. Returns the free memory the heap still holds,
// in pieces too small to give back.
SIZE_T WINAPI HeapCompact(HANDLE hHeap, DWORD dwFlags) {
  if (hHeap != kProcessHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  malloc_trim(0);
  SetLastError(ERROR_SUCCESS);
  return mallinfo2().fordblks;
}

WIN_EXTERN_C_END
