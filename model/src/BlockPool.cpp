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

void* CBlockPool::Allocate() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_pFree != nullptr) {
    FreeBlock* block = m_pFree;
    m_pFree = block->next;
    return block;
  }
  if (m_pNext == m_pEnd && !AddSlab()) return nullptr;
  void* block = m_pNext;
  m_pNext += m_nBlockSize;
  return block;
}

void CBlockPool::Free(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_pFree = new (block) FreeBlock{m_pFree};
}

// A slab's pages are committed at once but touched only as its blocks are
// handed out.
bool CBlockPool::AddSlab() {
  auto* slab = static_cast<char*>(VirtualAlloc(nullptr, m_nSlabSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (slab == nullptr) return false;
  s_nSlabBytes.fetch_add(m_nSlabSize, std::memory_order_relaxed);
  m_pNext = slab;
  m_pEnd = slab + m_nSlabSize / m_nBlockSize * m_nBlockSize;
  return true;
}
