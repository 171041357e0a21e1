// The channel, IO and second IO numbers of a device record: the distinct
// numbers of each comma-separated list, sorted, in one small array. Most
// devices list a few numbers, which fit in place without an allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CDevNumberMaps {
 public:
  enum Kind { CHANNELS = 0, IOS = 1, IOS2 = 2, KINDS = 3 };

  // Each field is read up to its first zero byte or `width` bytes.
  void Build(const char* channels, const char* ios, const char* ios2, size_t width);
  int Count(Kind kind) const { return m_Counts[kind]; }
  bool Has(Kind kind, int number) const;

 private:
  static constexpr int kInPlace = 6;

  const int* Numbers() const { return m_pMore ? m_pMore.get() : m_InPlace; }
  const int* Begin(Kind kind) const;

  std::unique_ptr<int[]> m_pMore;
  int m_InPlace[kInPlace] = {};
  uint8_t m_Counts[KINDS] = {};
};
