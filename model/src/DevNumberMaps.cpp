#include "DevNumberMaps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A field holds at most width/2+1 pieces: every other byte a comma.
constexpr size_t kMaxField = 64;
constexpr int kMaxPieces = kMaxField + 1;

// Every comma-separated piece read as atoi reads it (an empty piece is 0),
// then sorted and made distinct; returns how many numbers remain.
int ReadNumbers(const char* field, size_t width, int* out) {
  const size_t length = strnlen(field, std::min(width, kMaxField));
  char piece[kMaxField + 1];
  int count = 0;
  size_t start = 0;
  for (size_t at = 0; at <= length; ++at) {
    if (at < length && field[at] != ',') continue;
    memcpy(piece, field + start, at - start);
    piece[at - start] = 0;
    out[count++] = atoi(piece);
    start = at + 1;
  }
  std::sort(out, out + count);
  return static_cast<int>(std::unique(out, out + count) - out);
}

}  // namespace

void CDevNumberMaps::Build(const char* channels, const char* ios, const char* ios2, size_t width) {
  const char* fields[KINDS] = {channels, ios, ios2};
  int numbers[KINDS * kMaxPieces];
  int total = 0;
  for (int kind = 0; kind < KINDS; ++kind) {
    const int count = ReadNumbers(fields[kind], width, numbers + total);
    m_Counts[kind] = static_cast<uint8_t>(count);
    total += count;
  }
  m_pMore.reset();
  int* target = m_InPlace;
  if (total > kInPlace) {
    m_pMore = std::make_unique<int[]>(total);
    target = m_pMore.get();
  }
  std::copy(numbers, numbers + total, target);
}

const int* CDevNumberMaps::Begin(Kind kind) const {
  const int* begin = Numbers();
  for (int before = 0; before < kind; ++before) begin += m_Counts[before];
  return begin;
}

bool CDevNumberMaps::Has(Kind kind, int number) const {
  const int* begin = Begin(kind);
  return std::binary_search(begin, begin + m_Counts[kind], number);
}
