#include "DibDecoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace qw {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestHeaderSize = 124;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

class ChannelMask {
 public:
  ChannelMask() = default;
  explicit ChannelMask(uint32_t mask) : mask_(mask) {
    if (mask_ == 0) return;
    shift_ = std::countr_zero(mask_);
    max_ = mask_ >> shift_;
  }
  bool present() const { return mask_ != 0; }
  uint8_t Extract(uint32_t value) const {
    if (mask_ == 0) return 0xFF;
    const uint64_t level = std::min<uint64_t>((value & mask_) >> shift_, max_);
    return uint8_t((level * 255 + max_ / 2) / max_);
  }

 private:
  uint32_t mask_ = 0;
  int shift_ = 0;
  uint32_t max_ = 0;
};

struct DibHeader {
  uint32_t size = 0;
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t compression = kBiRgb;
  uint32_t colorsUsed = 0;
  ChannelMask red, green, blue, alpha;
  uint64_t paletteOffset = 0;
  uint32_t paletteCount = 0;
  int paletteEntrySize = 4;

  uint64_t Stride() const { return (uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32 * 4; }
  uint64_t PaletteEnd() const { return paletteOffset + uint64_t(paletteCount) * uint64_t(paletteEntrySize); }
};

bool ReadSizeFields(const ByteReader& r, uint64_t at, DibHeader* h, bool iconEntry) {
  int64_t height = 0;
  int planes = 0;
  if (h->size == kCoreHeaderSize) {
    h->width = r.U16(at + 4);
    height = r.U16(at + 6);
    planes = r.U16(at + 8);
    h->bitsPerPixel = r.U16(at + 10);
    h->paletteEntrySize = 3;
  } else {
    h->width = r.I32(at + 4);
    height = r.I32(at + 8);
    planes = r.U16(at + 12);
    h->bitsPerPixel = r.U16(at + 14);
    h->compression = r.U32(at + 16);
    h->colorsUsed = r.U32(at + 32);
  }
  h->topDown = height < 0;
  height = std::llabs(height);
  if (iconEntry) {
    if (h->topDown) return false;
    height /= 2;
  }
  h->height = int(height);
  return planes == 1 && h->width > 0 && height > 0 && h->width <= kMaxImageSide && height <= kMaxImageSide &&
         int64_t(h->width) * height <= kMaxImagePixels;
}

bool ReadMasks(const ByteReader& r, uint64_t at, DibHeader* h) {
  const bool bitfields = h->compression == kBiBitfields;
  if (bitfields && h->bitsPerPixel != 16 && h->bitsPerPixel != 32) return false;
  if (!bitfields && h->compression != kBiRgb) return false;
  if (bitfields) {
    // A plain info header carries its three masks right behind it.
    const uint64_t masks = at + 40;
    if (!r.Has(masks, 12)) return false;
    h->red = ChannelMask(r.U32(masks));
    h->green = ChannelMask(r.U32(masks + 4));
    h->blue = ChannelMask(r.U32(masks + 8));
    if (h->size >= 56) h->alpha = ChannelMask(r.U32(masks + 12));
  } else if (h->bitsPerPixel == 16) {
    h->red = ChannelMask(0x7C00);
    h->green = ChannelMask(0x03E0);
    h->blue = ChannelMask(0x001F);
  } else if (h->bitsPerPixel == 32) {
    h->red = ChannelMask(0x00FF0000);
    h->green = ChannelMask(0x0000FF00);
    h->blue = ChannelMask(0x000000FF);
    h->alpha = ChannelMask(0xFF000000);
  }
  const bool masksInHeader = h->size > kInfoHeaderSize;
  h->paletteOffset = at + h->size + (bitfields && !masksInHeader ? 12 : 0);
  return true;
}

bool ReadPaletteLayout(const ByteReader& r, DibHeader* h) {
  if (h->bitsPerPixel > 8) return true;
  const uint32_t maxColors = 1u << h->bitsPerPixel;
  if (h->colorsUsed > maxColors) return false;
  h->paletteCount = h->colorsUsed == 0 ? maxColors : h->colorsUsed;
  return r.Has(h->paletteOffset, uint64_t(h->paletteCount) * uint64_t(h->paletteEntrySize));
}

std::optional<DibHeader> ParseHeader(const ByteReader& r, uint64_t at, bool iconEntry) {
  DibHeader h;
  h.size = r.U32(at);
  const bool knownSize = h.size == kCoreHeaderSize || (h.size >= kInfoHeaderSize && h.size <= kLargestHeaderSize);
  if (!knownSize || !r.Has(at, h.size)) return std::nullopt;
  if (!ReadSizeFields(r, at, &h, iconEntry)) return std::nullopt;
  switch (h.bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  if (h.size == kCoreHeaderSize && (h.bitsPerPixel == 16 || h.bitsPerPixel == 32)) return std::nullopt;
  if (!ReadMasks(r, at, &h) || !ReadPaletteLayout(r, &h)) return std::nullopt;
  return h;
}

std::vector<uint32_t> ReadPalette(const ByteReader& r, const DibHeader& h) {
  std::vector<uint32_t> colors(h.paletteCount);
  for (uint32_t i = 0; i < h.paletteCount; ++i) {
    const uint64_t entry = h.paletteOffset + uint64_t(i) * uint64_t(h.paletteEntrySize);
    colors[i] = kOpaqueBlack | uint32_t(r.U8(entry + 2)) << 16 | uint32_t(r.U8(entry + 1)) << 8 | r.U8(entry);
  }
  return colors;
}

uint32_t PackedPixel(const DibHeader& h, uint32_t value) {
  return uint32_t(h.alpha.Extract(value)) << 24 | uint32_t(h.red.Extract(value)) << 16 |
         uint32_t(h.green.Extract(value)) << 8 | h.blue.Extract(value);
}

uint32_t PixelAt(const DibHeader& h, const std::vector<uint32_t>& palette, std::span<const uint8_t> row, int x) {
  switch (h.bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
      const int bitOffset = x * h.bitsPerPixel;
      const int shift = 8 - h.bitsPerPixel - bitOffset % 8;
      const uint32_t index = (row[size_t(bitOffset / 8)] >> shift) & ((1u << h.bitsPerPixel) - 1);
      return index < palette.size() ? palette[index] : kOpaqueBlack;
    }
    case 16:
      return PackedPixel(h, uint32_t(row[size_t(x) * 2]) | uint32_t(row[size_t(x) * 2 + 1]) << 8);
    case 24: {
      const size_t at = size_t(x) * 3;
      return kOpaqueBlack | uint32_t(row[at + 2]) << 16 | uint32_t(row[at + 1]) << 8 | row[at];
    }
    default: {
      const size_t at = size_t(x) * 4;
      return PackedPixel(h, uint32_t(row[at]) | uint32_t(row[at + 1]) << 8 | uint32_t(row[at + 2]) << 16 |
                                uint32_t(row[at + 3]) << 24);
    }
  }
}

bool HasAlpha(const ArgbImage& image) {
  return std::any_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return (p >> 24) != 0; });
}

void MakeOpaque(ArgbImage* image) {
  for (uint32_t& p : image->pixels) p |= kOpaqueBlack;
}

// 1 bits of the AND mask are transparent.
bool ApplyAndMask(const ByteReader& r, const DibHeader& h, uint64_t maskOffset, ArgbImage* image) {
  const uint64_t stride = (uint64_t(h.width) + 31) / 32 * 4;
  if (!r.Has(maskOffset, stride * uint64_t(h.height))) return false;
  for (int y = 0; y < h.height; ++y) {
    const auto row = r.Slice(maskOffset + stride * uint64_t(h.height - 1 - y), stride);
    for (int x = 0; x < h.width; ++x) {
      const bool transparent = (row[size_t(x / 8)] >> (7 - x % 8)) & 1;
      image->At(x, y) = transparent ? 0 : (image->At(x, y) | kOpaqueBlack);
    }
  }
  return true;
}

}  // namespace

std::optional<ArgbImage> DecodeDib(const ByteReader& r, const DibSource& source, int* bitsPerPixel) {
  const auto header = ParseHeader(r, source.headerOffset, source.iconEntry);
  if (!header) return std::nullopt;
  const DibHeader& h = *header;
  const uint64_t pixels = source.pixelOffset != 0 ? source.pixelOffset : h.PaletteEnd();
  const uint64_t stride = h.Stride();
  if (!r.Has(pixels, stride * uint64_t(h.height))) return std::nullopt;

  const std::vector<uint32_t> palette = ReadPalette(r, h);
  ArgbImage image = ArgbImage::Filled(h.width, h.height, 0);
  for (int y = 0; y < h.height; ++y) {
    const int fileRow = h.topDown ? y : h.height - 1 - y;
    const auto row = r.Slice(pixels + stride * uint64_t(fileRow), stride);
    for (int x = 0; x < h.width; ++x) image.At(x, y) = PixelAt(h, palette, row, x);
  }
  // Many writers leave the spare byte of 32-bit pixels at 0: that is no alpha.
  const bool alphaInPixels = h.alpha.present() && HasAlpha(image);
  if (source.iconEntry && !alphaInPixels) {
    if (!ApplyAndMask(r, h, pixels + stride * uint64_t(h.height), &image)) return std::nullopt;
  } else if (!alphaInPixels) {
    MakeOpaque(&image);
  }
  if (bitsPerPixel) *bitsPerPixel = h.bitsPerPixel;
  return image;
}

}  // namespace qw
