#include "BlockPool.h"

#include <windows.h>

#include <algorithm>
#include <new>

namespace {

constexpr size_t kMinBlocksPerSlab = 16;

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

// A slab's pages are committed at once but touched only as its blocks are
// handed out.
bool CBlockPool::AddSlab(Lane& lane) {
  auto* slab = static_cast<char*>(VirtualAlloc(nullptr, m_nSlabSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (slab == nullptr) return false;
  s_nSlabBytes.fetch_add(m_nSlabSize, std::memory_order_relaxed);
  lane.next = slab;
  lane.end = slab + m_nSlabSize / m_nBlockSize * m_nBlockSize;
  return true;
}
