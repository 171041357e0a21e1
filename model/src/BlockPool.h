// Blocks of one size carved from large slabs, handed back to a free list and
// never to the heap (a pool lives as long as the process). The fleet's vehicles and devices are over a kilobyte
// each and made by the hundred thousand: one by one, the general heap spends
// more time sorting its free lists than building the objects, and adds a
// header to each.
#pragma once

#include <cstddef>
#include <mutex>

class CBlockPool {
 public:
  CBlockPool(size_t blockSize, size_t blockAlign);
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;

  // Null when no memory is left.
  void* Allocate();
  void Free(void* block);

 private:
  static constexpr size_t kBlocksPerSlab = 256;

  struct FreeBlock {
    FreeBlock* next;
  };

  bool AddSlab();

  const size_t m_nBlockSize;
  std::mutex m_Mutex;
  FreeBlock* m_pFree = nullptr;
  char* m_pNext = nullptr;
  char* m_pEnd = nullptr;
};
