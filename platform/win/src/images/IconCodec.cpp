#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "DibDecoder.h"
#include "qw/ImageCodec.h"

namespace qw {
namespace {

constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;
constexpr uint64_t kDirectorySize = 6;
constexpr uint64_t kEntrySize = 16;
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct IconEntry {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int hotX = 0;
  int hotY = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

std::vector<IconEntry> ReadEntries(const ByteReader& r, bool isCursor) {
  std::vector<IconEntry> entries;
  const uint16_t count = r.U16(4);
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t at = kDirectorySize + kEntrySize * i;
    if (!r.Has(at, kEntrySize)) break;
    IconEntry e;
    e.width = r.U8(at) == 0 ? 256 : r.U8(at);
    e.height = r.U8(at + 1) == 0 ? 256 : r.U8(at + 1);
    e.bitsPerPixel = isCursor ? 0 : r.U16(at + 6);
    e.hotX = isCursor ? r.U16(at + 4) : 0;
    e.hotY = isCursor ? r.U16(at + 6) : 0;
    e.size = r.U32(at + 8);
    e.offset = r.U32(at + 12);
    if (r.Has(e.offset, e.size)) entries.push_back(e);
  }
  return entries;
}

// Exact size first, then the nearest larger picture (it shrinks better), then
// the nearest smaller; the deeper colour among equals. 0 x 0 asks for the largest.
auto Preference(const IconEntry& e, int width, int height) {
  if (width == 0 && height == 0) return std::make_tuple(0, -e.width * e.height, -e.bitsPerPixel);
  const int distance = std::abs(e.width - width) + std::abs(e.height - height);
  const int side = distance == 0 ? 0 : (e.width >= width && e.height >= height ? 1 : 2);
  return std::make_tuple(side, distance, -e.bitsPerPixel);
}

std::optional<ArgbImage> DecodeEntry(const ByteReader& r, const IconEntry& e) {
  const auto bytes = r.Slice(e.offset, e.size);
  if (bytes.size() >= sizeof(kPngSignature) && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
    return DecodePng(bytes);
  }
  return DecodeDib(ByteReader(bytes), DibSource{0, 0, true}, nullptr);
}

}  // namespace

std::optional<IconImage> DecodeIcon(std::span<const uint8_t> bytes, int width, int height) {
  const ByteReader r(bytes);
  const uint16_t type = r.U16(2);
  if (!r.Has(0, kDirectorySize) || r.U16(0) != 0 || (type != kIconType && type != kCursorType)) return std::nullopt;
  const bool isCursor = type == kCursorType;
  std::vector<IconEntry> entries = ReadEntries(r, isCursor);
  std::stable_sort(entries.begin(), entries.end(), [&](const IconEntry& a, const IconEntry& b) {
    return Preference(a, width, height) < Preference(b, width, height);
  });
  for (const IconEntry& e : entries) {
    if (auto image = DecodeEntry(r, e)) return IconImage{std::move(*image), isCursor, e.hotX, e.hotY};
  }
  return std::nullopt;
}

}  // namespace qw
