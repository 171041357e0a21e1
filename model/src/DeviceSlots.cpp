#include "DeviceSlots.h"

#include <algorithm>

void CDeviceSlots::push_back(CDevBase* device) {
  if (m_nSize == m_nCapacity) {
    const uint32_t capacity = m_nCapacity * 2;
    auto** grown = new CDevBase*[capacity];
    std::copy(begin(), end(), grown);
    if (OnHeap()) delete[] m_pHeap;
    m_pHeap = grown;
    m_nCapacity = capacity;
  }
  Data()[m_nSize++] = device;
}

void CDeviceSlots::clear() {
  if (OnHeap()) delete[] m_pHeap;
  m_nSize = 0;
  m_nCapacity = kInPlace;
  m_InPlace[0] = m_InPlace[1] = nullptr;
}
