// The devices fitted to one vehicle, in the order they were added. Nearly
// every vehicle has one or two, which are held in place; more move the whole
// list to the heap. The names follow the standard containers so the list
// reads like one.
#pragma once

#include <cstdint>
#include <iterator>

class CDevBase;

class CDeviceSlots {
 public:
  using const_iterator = CDevBase* const*;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  CDeviceSlots() = default;
  ~CDeviceSlots() { clear(); }
  CDeviceSlots(const CDeviceSlots&) = delete;
  CDeviceSlots& operator=(const CDeviceSlots&) = delete;

  void push_back(CDevBase* device);
  void clear();
  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }

  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }
  const_iterator begin() const { return Data(); }
  const_iterator end() const { return Data() + m_nSize; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  CDevBase* front() const { return Data()[0]; }
  CDevBase* back() const { return Data()[m_nSize - 1]; }

 private:
  static constexpr uint32_t kInPlace = 2;

  bool OnHeap() const { return m_nCapacity > kInPlace; }
  CDevBase* const* Data() const { return OnHeap() ? m_pHeap : m_InPlace; }
  CDevBase** Data() { return OnHeap() ? m_pHeap : m_InPlace; }

  uint32_t m_nSize = 0;
  uint32_t m_nCapacity = kInPlace;
  union {
    CDevBase* m_InPlace[kInPlace] = {};
    CDevBase** m_pHeap;
  };
};
