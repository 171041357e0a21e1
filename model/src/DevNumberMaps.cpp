#include "DevNumberMaps.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// A field holds at most width/2+1 pieces: every other byte a comma.
constexpr size_t kMaxField = 64;
constexpr int kMaxPieces = kMaxField + 1;

// Up to nine digits cannot overflow an int.
constexpr ptrdiff_t kSafeDigits = 9;

int AtoiOfPiece(const char* begin, const char* end) {
  char piece[kMaxField + 1];
  memcpy(piece, begin, end - begin);
  piece[end - begin] = 0;
  return atoi(piece);
}

// Every comma-separated piece read as atoi reads it (an empty piece is 0),
// sorted and made distinct; returns how many numbers remain. A piece of plain
// digits is summed as it is read; anything else (spaces, signs, trailing
// text, long numbers) goes through atoi on a terminated copy.
int ReadNumbers(const char* field, size_t width, int* out) {
  const char* end = field + strnlen(field, std::min(width, kMaxField));
  int count = 0;
  const char* start = field;
  unsigned number = 0;
  bool plain = true;
  for (const char* at = field;; ++at) {
    if (at == end || *at == ',') {
      const bool inPlace = plain && at - start <= kSafeDigits;
      out[count++] = inPlace ? static_cast<int>(number) : AtoiOfPiece(start, at);
      if (at == end) break;
      start = at + 1;
      number = 0;
      plain = true;
    } else if (*at >= '0' && *at <= '9') {
      number = number * 10 + static_cast<unsigned>(*at - '0');
    } else {
      plain = false;
    }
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
