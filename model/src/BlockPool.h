// Blocks of one size carved from large slabs, handed back to a free list and
// never to the heap (a pool lives as long as the process). The fleet's vehicles and devices are over a kilobyte
// each and made by the hundred thousand: one by one, the general heap spends
// more time sorting its free lists than building the objects, and adds a
// header to each. Slabs of 2 MiB come from the virtual memory API.
//
// The parsing threads of a large device list build objects side by side.
// Each thread carves from the slab of its own lane, so the threads first
// touch (and the system zeroes) different pages at once instead of queueing
// on the one page they would share.
//
// A lane's pages are resident before its blocks are handed out: a first
// touch a page costs more than the objects' building.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

class CBlockPool {
 public:
  static constexpr size_t kSlabBytes = size_t{2} << 20;
  static constexpr unsigned kLanes = 16;

  CBlockPool(size_t blockSize, size_t blockAlign);
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;

  // Null when no memory is left.
  void* Allocate();
  void Free(void* block);
  size_t GetBlockSize() const { return m_nBlockSize; }
  // The slab bytes of every pool of the process.
  static size_t GetSlabBytes() { return s_nSlabBytes.load(std::memory_order_relaxed); }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };

  // The unused rest of one slab; its pages are resident up to `ready`.
  struct alignas(64) Lane {
    std::mutex mutex;
    char* next = nullptr;
    char* ready = nullptr;
    char* end = nullptr;
  };

  void* TakeFreed();
  bool AddSlab(Lane& lane);
  void FaultIn(Lane& lane) const;
  char* MapSlab();
  char* MapLargeSlab();

  static std::atomic<size_t> s_nSlabBytes;

  const size_t m_nBlockSize;
  const size_t m_nSlabSize;
  std::mutex m_FreeMutex;
  FreeBlock* m_pFree = nullptr;
  // Read without the lock to skip it while nothing was freed.
  std::atomic<size_t> m_nFree{0};
  Lane m_Lanes[kLanes];
};
