// Growing byte buffer with a ceiling: it grows as data is appended, and when
// an append would pass the maximum the old content is dropped first.
#pragma once

#include <cstdint>

#include "xObject.h"

class xRingBuffer : public xObject {
 public:
  explicit xRingBuffer(int32_t maximum);
  ~xRingBuffer() override;
  xRingBuffer(const xRingBuffer&) = delete;
  xRingBuffer& operator=(const xRingBuffer&) = delete;

  // Grows the block to at least `bytes`, keeping the data; false beyond the
  // maximum or when memory runs out.
  bool Reserve(int32_t bytes);
  // False, and the buffer untouched, for a block larger than the maximum.
  bool Append(const void* data, int32_t length);
  void Clear() { m_nUsed = 0; }

  const char* Data() const { return m_pData; }
  int32_t Size() const { return m_nUsed; }
  int32_t Capacity() const { return m_nCapacity; }
  int32_t Maximum() const { return m_nMaximum; }

 private:
  int32_t GrownCapacity(int32_t needed) const;

  int32_t m_nMaximum;
  int32_t m_nCapacity = 0;
  int32_t m_nUsed = 0;
  char* m_pData = nullptr;
};
