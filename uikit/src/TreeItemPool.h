// Blocks of one size for the owner-drawn tree's items. A large fleet's tree
// is filled with hundreds of thousands of items at once on the UI thread;
// their memory comes in slabs, and a helper thread faults in the next slab
// while the current one is used, so that the fill does not stop on each fresh
// page. Freed blocks are handed out again; the slabs go back to the system
// with the pool.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

class CTreeItemPool {
 public:
  static constexpr size_t kSlabBytes = size_t{2} << 20;

  CTreeItemPool(size_t blockSize, size_t blockAlign);
  ~CTreeItemPool();
  CTreeItemPool(const CTreeItemPool&) = delete;
  CTreeItemPool& operator=(const CTreeItemPool&) = delete;

  // Null when no memory is left.
  void* Allocate();
  void Free(void* block);

 private:
  struct FreeBlock {
    FreeBlock* next;
  };

  bool TakeSlab();
  void StartHelper();
  static DWORD WINAPI RunHelper(LPVOID pool);
  void PrepareSlabs();
  static char* MapReadySlab();
  char* KeepSlab(char* slab);

  const size_t m_nBlockSize;
  std::mutex m_Mutex;
  std::condition_variable m_SlabTaken;
  FreeBlock* m_pFree = nullptr;
  char* m_pNext = nullptr;
  char* m_pEnd = nullptr;
  char* m_pReady = nullptr;  // the next slab, faulted in by the helper
  std::vector<char*> m_Slabs;
  bool m_bHelperStarted = false;
  bool m_bClosing = false;
  HANDLE m_hHelper = nullptr;
};
