// Fixed-capacity queue kept in a ring, guarded by its own lock. Items are
// moved in and out, so a popped item belongs to the caller alone.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "xAutoLock.h"
#include "xCriticalSection.h"

template <typename T>
class xRingListSafeT : public xObject {
 public:
  explicit xRingListSafeT(int32_t capacity) : m_items(capacity > 0 ? capacity : 1) {}
  xRingListSafeT(const xRingListSafeT&) = delete;
  xRingListSafeT& operator=(const xRingListSafeT&) = delete;

  // False, and `item` dropped, when the ring is full.
  bool Push(T item) {
    xAutoLock guard(&m_lock);
    if (m_nCount == Capacity()) return false;
    m_items[(m_nNext + m_nCount) % Capacity()] = std::move(item);
    ++m_nCount;
    return true;
  }

  // False when nothing is queued.
  bool Pop(T* item) {
    xAutoLock guard(&m_lock);
    if (m_nCount == 0) return false;
    *item = std::move(m_items[m_nNext]);
    m_items[m_nNext] = T();
    m_nNext = (m_nNext + 1) % Capacity();
    --m_nCount;
    return true;
  }

  int32_t Count() {
    xAutoLock guard(&m_lock);
    return m_nCount;
  }

  int32_t Capacity() const { return static_cast<int32_t>(m_items.size()); }

 private:
  xCriticalSection m_lock;
  std::vector<T> m_items;
  int32_t m_nNext = 0;
  int32_t m_nCount = 0;
};
