// Recycling pool of objects made with plain new. Objects keep their state
// between uses; the taker sets every field it needs. Free objects above the
// keep limit are given back at most once per trim period, on a release. The
// lowest-address free object is handed out first. The objects are kept in one
// address-ordered array with a flag per object for the free ones: a pool of a
// million track points costs 9 MB of bookkeeping, not two trees of nodes.
// A pool may also be filled with many objects at once: they share one block
// of memory, which goes back whole
// once all its objects are free and a trim is due.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "AutoLock.h"

template <class T>
class CObjPool {
 public:
  static constexpr DWORD kTrimPeriodMs = 300000;

  CObjPool(int step, int keep) : m_nStep(step), m_nKeep(keep) {
    InitializeCriticalSection(&m_cs);
    Grow(step);
    m_dwLastTrim = GetTickCount();
  }

  virtual ~CObjPool() {
    DeleteAll();
    DeleteCriticalSection(&m_cs);
  }

  CObjPool(const CObjPool&) = delete;
  CObjPool& operator=(const CObjPool&) = delete;

  // The process-wide pool of a task type; T names its growth step and keep
  // limit (see TMyTask).
  static CObjPool* Instance() {
    static std::atomic<CObjPool*> instance{nullptr};
    CObjPool* pool = instance.load(std::memory_order_acquire);
    if (pool) return pool;
    static CMutexLock creationLock;
    CAutoLock guard(&creationLock);
    pool = instance.load(std::memory_order_relaxed);
    if (!pool) {
      static CObjPool taskPool(T::kPoolGrowStep, T::kPoolKeepLimit);
      pool = &taskPool;
      instance.store(pool, std::memory_order_release);
    }
    return pool;
  }

  // Null only when the pool is empty and could make nothing.
  T* Get() {
    Locked guard(this);
    if (m_nFree == 0) Grow(m_nStep);
    return PopFree();
  }

  // Objects the pool did not make are left alone.
  void Release(T* object) {
    {
      Locked guard(this);
      const size_t index = IndexOf(object);
      if (index != kNone && m_free[index] == 0) MarkFree(index);
    }
    TrimWhenDue();
  }

  void Grow(int count) {
    Locked guard(this);
    m_made.clear();
    for (int i = 0; i < count; ++i) {
      T* object = new (std::nothrow) T;
      if (!object) break;
      m_made.push_back(object);
    }
    std::sort(m_made.begin(), m_made.end(), std::less<T*>());
    MergeMade(m_made.size(), [this](size_t i) { return m_made[i]; });
  }

  // Makes `count` objects at once in one block: the first of them, or null
  // when there were none to make or memory ran out (the pool is then left as
  // it was).
  T* Fill(int count) {
    if (count <= 0) return nullptr;
    Locked guard(this);
    const size_t objects = static_cast<size_t>(count);
    void* memory = VirtualAlloc(nullptr, objects * sizeof(T), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) return nullptr;
    T* first = static_cast<T*>(memory);
    try {
      m_all.reserve(m_all.size() + objects);
      m_free.reserve(m_free.size() + objects);
      m_blocks.reserve(m_blocks.size() + 1);
    } catch (const std::bad_alloc&) {
      VirtualFree(memory, 0, MEM_RELEASE);
      return nullptr;
    }
    for (size_t i = 0; i < objects; ++i) new (first + i) T;
    m_blocks.push_back(Block{first, objects});
    MergeMade(objects, [first](size_t i) { return first + i; });
    return first;
  }

  bool Contains(T* object) {
    Locked guard(this);
    return IndexOf(object) != kNone;
  }

  // The caller holds the pool's lock.
  T* PopFree() { return m_nFree == 0 ? nullptr : m_all[TakeLowestFree()]; }

  void Clear() { DeleteAll(); }

  // Deletes free objects, lowest first, down to `keep`; a block whose
  // objects are all free goes back whole while more than `keep` are free.
  void Trim(int keep) {
    Locked guard(this);
    const size_t limit = keep > 0 ? static_cast<size_t>(keep) : 0;
    if (m_nFree <= limit) return;
    for (size_t index = m_nLowestFree; index < m_all.size() && m_nFree > limit; ++index) {
      if (m_free[index] == 0 || BlockOf(m_all[index]) != nullptr) continue;
      delete m_all[index];
      m_all[index] = nullptr;
      m_free[index] = 0;
      --m_nFree;
    }
    for (size_t block = m_blocks.size(); block > 0 && m_nFree > limit;) {
      --block;
      if (BlockIsFree(m_blocks[block])) FreeBlock(block);
    }
    Compact();
  }

  int GetCount() {
    Locked guard(this);
    return static_cast<int>(m_all.size());
  }

  int GetFreeCount() {
    Locked guard(this);
    return static_cast<int>(m_nFree);
  }

 private:
  class Locked {
   public:
    explicit Locked(CObjPool* pool) : m_pPool(pool) { EnterCriticalSection(&m_pPool->m_cs); }
    ~Locked() { LeaveCriticalSection(&m_pPool->m_cs); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    CObjPool* m_pPool;
  };

  static constexpr size_t kNone = ~size_t{0};

  // Objects made at once by Fill.
  struct Block {
    T* first;
    size_t count;
  };

  const Block* BlockOf(const T* object) const {
    for (const Block& block : m_blocks) {
      if (!std::less<const T*>()(object, block.first) && std::less<const T*>()(object, block.first + block.count))
        return &block;
    }
    return nullptr;
  }

  // A block's objects lie next to each other in the address order.
  bool BlockIsFree(const Block& block) const {
    const size_t first = IndexOf(block.first);
    return std::memchr(m_free.data() + first, 0, block.count) == nullptr;
  }

  // Drops a free block's objects from the order (Compact removes the gaps).
  void FreeBlock(size_t at) {
    const Block block = m_blocks[at];
    const size_t first = IndexOf(block.first);
    for (size_t i = first; i < first + block.count; ++i) {
      m_all[i]->~T();
      m_all[i] = nullptr;
      m_free[i] = 0;
    }
    m_nFree -= block.count;
    VirtualFree(block.first, 0, MEM_RELEASE);
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(at));
  }

  void MarkFree(size_t index) {
    m_free[index] = 1;
    ++m_nFree;
    if (index < m_nLowestFree) m_nLowestFree = index;
  }

  // The caller holds the lock; kNone for an object the pool did not make.
  size_t IndexOf(T* object) const {
    auto found = std::lower_bound(m_all.begin(), m_all.end(), object, std::less<T*>());
    return found != m_all.end() && *found == object ? static_cast<size_t>(found - m_all.begin()) : kNone;
  }

  // The caller holds the lock and knows an object is free.
  size_t TakeLowestFree() {
    const auto* flags = m_free.data();
    const void* found = std::memchr(flags + m_nLowestFree, 1, m_free.size() - m_nLowestFree);
    const size_t index = static_cast<size_t>(static_cast<const uint8_t*>(found) - flags);
    m_free[index] = 0;
    --m_nFree;
    m_nLowestFree = index + 1;
    return index;
  }

  // Places the new objects (sorted) in address order, from the back: objects
  // above every known one are appended, the few that land in freed memory
  // below move only the known objects above them.
  template <class MadeAt>
  void MergeMade(size_t count, MadeAt madeAt) {
    if (count == 0) return;
    size_t old = m_all.size();
    size_t at = old + count;
    m_all.resize(at);
    m_free.resize(at);
    for (size_t made = count; made > 0;) {
      T* object = madeAt(made - 1);
      --at;
      if (old > 0 && std::less<T*>()(object, m_all[old - 1])) {
        --old;
        m_all[at] = m_all[old];
        m_free[at] = m_free[old];
      } else {
        --made;
        m_all[at] = object;
        MarkFree(at);
      }
    }
  }

  // Drops the deleted (null) entries.
  void Compact() {
    size_t kept = 0;
    for (size_t i = 0; i < m_all.size(); ++i) {
      if (m_all[i] == nullptr) continue;
      m_free[kept] = m_free[i];
      m_all[kept++] = m_all[i];
    }
    m_all.resize(kept);
    m_free.resize(kept);
    m_nLowestFree = 0;
  }

  void TrimWhenDue() {
    Locked guard(this);
    const DWORD now = GetTickCount();
    if (now - m_dwLastTrim < kTrimPeriodMs) return;
    Trim(m_nKeep);
    m_dwLastTrim = GetTickCount();
  }

  void DeleteAll() {
    Locked guard(this);
    for (T* object : m_all) {
      if (BlockOf(object) == nullptr) delete object;
    }
    while (!m_blocks.empty()) {
      const Block& block = m_blocks.back();
      for (size_t i = 0; i < block.count; ++i) block.first[i].~T();
      VirtualFree(block.first, 0, MEM_RELEASE);
      m_blocks.pop_back();
    }
    m_all.clear();
    m_free.clear();
    m_nFree = 0;
    m_nLowestFree = 0;
  }

  CRITICAL_SECTION m_cs;
  // Every object the pool made, by address, and a flag per object for the
  // free ones. No free object lies below m_nLowestFree.
  std::vector<T*> m_all;
  std::vector<uint8_t> m_free;
  // The objects of a growth, kept so its memory is not freed between growths.
  std::vector<T*> m_made;
  std::vector<Block> m_blocks;
  size_t m_nFree = 0;
  size_t m_nLowestFree = 0;
  int m_nStep;
  int m_nKeep;
  DWORD m_dwLastTrim = 0;
};
