#include "TreeItemPool.h"

#include <memoryapi.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr size_t kPageBytes = 4096;

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

CTreeItemPool::CTreeItemPool(size_t blockSize, size_t blockAlign)
    : m_nBlockSize(RoundUp(std::max(blockSize, sizeof(FreeBlock)), blockAlign)) {}

CTreeItemPool::~CTreeItemPool() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bClosing = true;
  }
  m_SlabTaken.notify_one();
  if (m_hHelper != nullptr) {
    WaitForSingleObject(m_hHelper, INFINITE);
    CloseHandle(m_hHelper);
  }
  for (char* slab : m_Slabs) VirtualFree(slab, 0, MEM_RELEASE);
}

void* CTreeItemPool::Allocate() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_pFree != nullptr) return std::exchange(m_pFree, m_pFree->next);
  if (m_pNext == m_pEnd && !TakeSlab()) return nullptr;
  return std::exchange(m_pNext, m_pNext + m_nBlockSize);
}

void CTreeItemPool::Free(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_pFree = new (block) FreeBlock{m_pFree};
}

// The helper's slab if it is ready, else one mapped here; the helper then
// faults in the next.
bool CTreeItemPool::TakeSlab() {
  char* slab = std::exchange(m_pReady, nullptr);
  if (!m_bHelperStarted) StartHelper();
  m_SlabTaken.notify_one();
  if (slab == nullptr) {
    slab = KeepSlab(static_cast<char*>(VirtualAlloc(nullptr, kSlabBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
  }
  if (slab == nullptr) return false;
  m_pNext = slab;
  m_pEnd = slab + kSlabBytes / m_nBlockSize * m_nBlockSize;
  return true;
}

// Without a helper every slab is mapped as it is needed.
void CTreeItemPool::StartHelper() {
  m_bHelperStarted = true;
  m_hHelper = CreateThread(nullptr, 0, RunHelper, this, 0, nullptr);
}

// Null stays null; a slab that cannot be noted is given back.
char* CTreeItemPool::KeepSlab(char* slab) {
  if (slab == nullptr) return nullptr;
  try {
    m_Slabs.push_back(slab);
  } catch (const std::bad_alloc&) {
    VirtualFree(slab, 0, MEM_RELEASE);
    return nullptr;
  }
  return slab;
}

DWORD WINAPI CTreeItemPool::RunHelper(LPVOID pool) {
  static_cast<CTreeItemPool*>(pool)->PrepareSlabs();
  return 0;
}

// Keeps one slab ready until the pool closes; stops helping when no memory
// is left.
void CTreeItemPool::PrepareSlabs() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    m_SlabTaken.wait(lock, [&] { return m_pReady == nullptr || m_bClosing; });
    if (m_bClosing) return;
    lock.unlock();
    char* slab = MapReadySlab();
    lock.lock();
    m_pReady = KeepSlab(slab);
    if (m_pReady == nullptr) return;
  }
}

// Large pages come resident with one fault each; small pages are written
// to, one by one.
char* CTreeItemPool::MapReadySlab() {
  const SIZE_T largePage = GetLargePageMinimum();
  if (largePage != 0 && kSlabBytes % largePage == 0) {
    if (void* slab = VirtualAlloc(nullptr, kSlabBytes, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE)) {
      return static_cast<char*>(slab);
    }
  }
  auto* slab = static_cast<char*>(VirtualAlloc(nullptr, kSlabBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (slab == nullptr) return nullptr;
  for (size_t at = 0; at < kSlabBytes; at += kPageBytes) static_cast<volatile char*>(slab)[at] = 0;
  return slab;
}
