// Bounds-checked little-endian reads over outside data. A read past the end
// gives 0; callers check Has() before trusting what they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qw {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t size() const { return bytes_.size(); }
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  uint8_t U8(uint64_t offset) const { return Has(offset, 1) ? bytes_[offset] : 0; }
  uint16_t U16(uint64_t offset) const { return uint16_t(U8(offset) | U8(offset + 1) << 8); }
  uint32_t U32(uint64_t offset) const { return uint32_t(U16(offset)) | uint32_t(U16(offset + 2)) << 16; }
  int32_t I32(uint64_t offset) const { return int32_t(U32(offset)); }
  std::span<const uint8_t> Slice(uint64_t offset, uint64_t count) const {
    return Has(offset, count) ? bytes_.subspan(offset, count) : std::span<const uint8_t>();
  }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace qw
