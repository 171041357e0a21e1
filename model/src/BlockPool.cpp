#include "BlockPool.h"

#include <memoryapi.h>
#include <windows.h>

#include <algorithm>
#include <new>

namespace {

constexpr size_t kMinBlocksPerSlab = 16;
// What a lane faults in at once.
constexpr size_t kFaultInBytes = 128 * 1024;

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

std::atomic<size_t> CBlockPool::s_nSlabBytes{0};

CBlockPool::CBlockPool(size_t blockSize, size_t blockAlign)
    : m_nBlockSize(RoundUp(std::max(blockSize, sizeof(FreeBlock)), blockAlign)),
      m_nSlabSize(RoundUp(m_nBlockSize * kMinBlocksPerSlab, kSlabBytes)) {}

// Freed blocks are taken before new ones.
void* CBlockPool::Allocate() {
  if (m_nFree.load(std::memory_order_relaxed) != 0) {
    if (void* block = TakeFreed()) return block;
  }
  Lane& lane = m_Lanes[GetCurrentThreadId() % kLanes];
  std::lock_guard<std::mutex> lock(lane.mutex);
  if (lane.next == lane.end && !AddSlab(lane)) return nullptr;
  if (lane.next + m_nBlockSize > lane.ready) FaultIn(lane);
  void* block = lane.next;
  lane.next += m_nBlockSize;
  return block;
}

void* CBlockPool::TakeFreed() {
  std::lock_guard<std::mutex> lock(m_FreeMutex);
  FreeBlock* block = m_pFree;
  if (block == nullptr) return nullptr;
  m_pFree = block->next;
  m_nFree.fetch_sub(1, std::memory_order_relaxed);
  return block;
}

void CBlockPool::Free(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> lock(m_FreeMutex);
  m_pFree = new (block) FreeBlock{m_pFree};
  m_nFree.fetch_add(1, std::memory_order_relaxed);
}

// A lane's slab is of large pages where the system offers them, resident at
// once; otherwise its pages are committed at once and faulted in a stretch at
// a time as its blocks are handed out.
bool CBlockPool::AddSlab(Lane& lane) {
  char* slab = MapLargeSlab();
  const bool resident = slab != nullptr;
  if (!resident) slab = MapSlab();
  if (slab == nullptr) return false;
  lane.next = slab;
  lane.end = slab + m_nSlabSize / m_nBlockSize * m_nBlockSize;
  lane.ready = resident ? lane.end : slab;
  return true;
}

// The next block and the stretch after it. Should the call fail, the pages
// fault in one by one as the blocks are written.
void CBlockPool::FaultIn(Lane& lane) const {
  char* const to = std::min(lane.end, std::max(lane.next + m_nBlockSize, lane.ready + kFaultInBytes));
  WIN32_MEMORY_RANGE_ENTRY range{lane.ready, static_cast<SIZE_T>(to - lane.ready)};
  PrefetchVirtualMemory(GetCurrentProcess(), 1, &range, 0);
  lane.ready = to;
}

char* CBlockPool::MapSlab() {
  auto* slab = static_cast<char*>(VirtualAlloc(nullptr, m_nSlabSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (slab != nullptr) s_nSlabBytes.fetch_add(m_nSlabSize, std::memory_order_relaxed);
  return slab;
}

// Large pages come resident, one fault each where small pages take one a
// page: the system's and, in a virtual machine, the host's. Null when the
// system offers none.
char* CBlockPool::MapLargeSlab() {
  const SIZE_T largePage = GetLargePageMinimum();
  if (largePage == 0 || m_nSlabSize % largePage != 0) return nullptr;
  auto* slab = static_cast<char*>(
      VirtualAlloc(nullptr, m_nSlabSize, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE));
  if (slab != nullptr) s_nSlabBytes.fetch_add(m_nSlabSize, std::memory_order_relaxed);
  return slab;
}
