#include "BlockPool.h"

#include <algorithm>
#include <new>

CBlockPool::CBlockPool(size_t blockSize, size_t blockAlign)
    : m_nBlockSize((std::max(blockSize, sizeof(FreeBlock)) + blockAlign - 1) / blockAlign * blockAlign) {}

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

bool CBlockPool::AddSlab() {
  char* slab = static_cast<char*>(::operator new(m_nBlockSize * kBlocksPerSlab, std::nothrow));
  if (slab == nullptr) return false;
  m_pNext = slab;
  m_pEnd = slab + m_nBlockSize * kBlocksPerSlab;
  return true;
}
