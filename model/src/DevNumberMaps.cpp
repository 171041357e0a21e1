#include "DevNumberMaps.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// A field holds at most width/2+1 pieces: every other byte a comma.
constexpr size_t kMaxField = 64;
constexpr int kMaxPieces = kMaxField + 1;

bool IsDigits(const char* begin, const char* end) {
  return std::all_of(begin, end, [](char c) { return c >= '0' && c <= '9'; });
}

// A piece read as atoi reads it. Up to nine plain digits cannot overflow and
// are read in place; anything else (spaces, signs, trailing text, long
// numbers) goes through atoi on a terminated copy.
int ReadPiece(const char* begin, const char* end) {
  constexpr ptrdiff_t kSafeDigits = 9;
  if (end - begin <= kSafeDigits && IsDigits(begin, end)) {
    int number = 0;
    std::from_chars(begin, end, number);
    return number;
  }
  char piece[kMaxField + 1];
  memcpy(piece, begin, end - begin);
  piece[end - begin] = 0;
  return atoi(piece);
}

// Every comma-separated piece (an empty piece is 0), sorted and made
// distinct; returns how many numbers remain.
int ReadNumbers(const char* field, size_t width, int* out) {
  const char* end = field + strnlen(field, std::min(width, kMaxField));
  int count = 0;
  for (const char* start = field;; ++start) {
    const char* comma = std::find(start, end, ',');
    out[count++] = ReadPiece(start, comma);
    if (comma == end) break;
    start = comma;
  }
  if (!std::is_sorted(out, out + count)) std::sort(out, out + count);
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
