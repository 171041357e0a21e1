#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "win/kernel.h"

namespace {

// Local and global blocks share one table. A fixed block's handle is its
// address; a moveable block gets a handle of its own (never an address) that
// Lock turns into the address. Blocks never move here.
struct Block {
  void* memory;
  SIZE_T size;
  bool moveable;
  int locks;
};

struct BlockTable {
  std::mutex mutex;
  std::map<uintptr_t, Block> blocks;
  uintptr_t nextMoveable = 0x7E0000000004;  // tagged values that malloc never returns
};

BlockTable& Blocks() {
  static BlockTable* table = new BlockTable;
  return *table;
}

HANDLE Allocate(UINT flags, SIZE_T bytes) {
  void* memory = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!memory) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto& table = Blocks();
  std::lock_guard lock(table.mutex);
  const bool moveable = (flags & GMEM_MOVEABLE) != 0;
  uintptr_t handle = reinterpret_cast<uintptr_t>(memory);
  if (moveable) {
    handle = table.nextMoveable;
    table.nextMoveable += 8;
  }
  table.blocks[handle] = Block{memory, bytes, moveable, 0};
  return reinterpret_cast<HANDLE>(handle);
}

HANDLE Free(HANDLE handle) {
  if (!handle) return nullptr;
  void* memory;
  {
    auto& table = Blocks();
    std::lock_guard lock(table.mutex);
    auto it = table.blocks.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.blocks.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return handle;
    }
    memory = it->second.memory;
    table.blocks.erase(it);
  }
  std::free(memory);
  return nullptr;
}

LPVOID Lock(HANDLE handle) {
  auto& table = Blocks();
  std::lock_guard lock(table.mutex);
  auto it = table.blocks.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (it->second.moveable) ++it->second.locks;
  return it->second.memory;
}

// TRUE while the block stays locked; FALSE with ERROR_SUCCESS once it is not.
BOOL Unlock(HANDLE handle) {
  auto& table = Blocks();
  std::lock_guard lock(table.mutex);
  auto it = table.blocks.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Block& block = it->second;
  if (!block.moveable) return TRUE;
  if (block.locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block.locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

SIZE_T Size(HANDLE handle) {
  auto& table = Blocks();
  std::lock_guard lock(table.mutex);
  auto it = table.blocks.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return it->second.size;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) { return Allocate(uFlags, uBytes); }
HLOCAL WINAPI LocalFree(HLOCAL hMem) { return Free(hMem); }
LPVOID WINAPI LocalLock(HLOCAL hMem) { return Lock(hMem); }
BOOL WINAPI LocalUnlock(HLOCAL hMem) { return Unlock(hMem); }
SIZE_T WINAPI LocalSize(HLOCAL hMem) { return Size(hMem); }

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return Allocate(uFlags, dwBytes); }
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return Free(hMem); }
LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return Lock(hMem); }
BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return Unlock(hMem); }
SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return Size(hMem); }

WIN_EXTERN_C_END
