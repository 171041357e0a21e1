#include "xRingBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

xRingBuffer::xRingBuffer(int32_t maximum) : m_nMaximum(std::max<int32_t>(maximum, 0)) {}

xRingBuffer::~xRingBuffer() { std::free(m_pData); }

bool xRingBuffer::Reserve(int32_t bytes) {
  if (bytes <= m_nCapacity) return true;
  if (bytes > m_nMaximum) return false;
  char* grown = static_cast<char*>(std::realloc(m_pData, static_cast<size_t>(bytes)));
  if (!grown) return false;
  m_pData = grown;
  m_nCapacity = bytes;
  return true;
}

bool xRingBuffer::Append(const void* data, int32_t length) {
  if (length < 0 || length > m_nMaximum) return false;
  if (m_nUsed > m_nMaximum - length) {
    m_nUsed = 0;
    if (!Reserve(m_nMaximum)) return false;
  }
  const int32_t needed = m_nUsed + length;
  if (needed > m_nCapacity && !Reserve(GrownCapacity(needed))) return false;
  if (length > 0) std::memcpy(m_pData + m_nUsed, data, static_cast<size_t>(length));
  m_nUsed = needed;
  return true;
}

// Doubling keeps repeated small appends cheap; the maximum caps it.
int32_t xRingBuffer::GrownCapacity(int32_t needed) const {
  const int64_t doubled = static_cast<int64_t>(m_nCapacity) * 2;
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(needed, doubled), m_nMaximum));
}
