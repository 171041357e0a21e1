#include <algorithm>

#include "DibDecoder.h"
#include "qw/ImageCodec.h"

namespace qw {
namespace {

constexpr uint64_t kFileHeaderSize = 14;

void PutU16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(uint8_t(value));
  out->push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

bool IsOpaque(const ArgbImage& image) {
  return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
}

}  // namespace

std::optional<ArgbImage> DecodeBmp(std::span<const uint8_t> bytes, int* bitsPerPixel) {
  const ByteReader reader(bytes);
  if (!reader.Has(0, kFileHeaderSize) || reader.U8(0) != 'B' || reader.U8(1) != 'M') return std::nullopt;
  const uint32_t pixelOffset = reader.U32(10);
  if (pixelOffset <= kFileHeaderSize) return std::nullopt;
  return DecodeDib(reader, DibSource{kFileHeaderSize, pixelOffset, false}, bitsPerPixel);
}

std::vector<uint8_t> EncodeBmp(const ArgbImage& image) {
  const int bitsPerPixel = IsOpaque(image) ? 24 : 32;
  const uint32_t stride = (uint32_t(image.width) * uint32_t(bitsPerPixel) + 31) / 32 * 4;
  const uint32_t pixelOffset = 14 + 40;
  const uint32_t imageSize = stride * uint32_t(image.height);
  std::vector<uint8_t> out;
  out.reserve(pixelOffset + imageSize);
  out.push_back('B');
  out.push_back('M');
  PutU32(&out, pixelOffset + imageSize);
  PutU32(&out, 0);
  PutU32(&out, pixelOffset);
  PutU32(&out, 40);
  PutU32(&out, uint32_t(image.width));
  PutU32(&out, uint32_t(image.height));
  PutU16(&out, 1);
  PutU16(&out, uint32_t(bitsPerPixel));
  PutU32(&out, 0);
  PutU32(&out, imageSize);
  PutU32(&out, 2835);
  PutU32(&out, 2835);
  PutU32(&out, 0);
  PutU32(&out, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.At(x, y);
      out.push_back(uint8_t(p));
      out.push_back(uint8_t(p >> 8));
      out.push_back(uint8_t(p >> 16));
      if (bitsPerPixel == 32) out.push_back(uint8_t(p >> 24));
    }
    out.resize(rowStart + stride, 0);
  }
  return out;
}

}  // namespace qw
