/*
 * Translates single rows between the packed formats of a DIB and 32-bit pixels with alpha in the
 * top byte. The constructor turns the header into a row size, a palette and channel masks, and
 * decoding and encoding work from those alone. It does not check the header, so IsSupported has to
 * come first. Up to 8 bits go through the palette, 16 and 32 bits through the masks, and 24 bits
 * are plain bytes.
 */
#include "DibCodec.h"

#include <cstdlib>
#include <cstring>

namespace qw::gdi {

namespace {

int ShiftOf(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Scales a channel to 0..255, rounding down: with mask 0x7C00 a field of 16 gives 16 * 255 / 31 =
// 131. A zero mask gives 0 instead of a division by zero.
uint32_t Expand(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  const uint32_t field = (value & mask) >> ShiftOf(mask);
  const uint32_t maximum = mask >> ShiftOf(mask);
  return maximum ? field * 255 / maximum : 0;
}

// Adding 127 rounds to the nearest step, so the 131 that Expand makes of a 5-bit 16 goes back to
// (131 * 31 + 127) / 255 = 16.
uint32_t Compress(uint32_t channel, uint32_t mask) {
  const uint32_t maximum = mask >> ShiftOf(mask);
  return ((channel * maximum + 127) / 255) << ShiftOf(mask);
}

}  // namespace

bool DibCodec::IsSupported(const BITMAPINFOHEADER& header) {
  const int bpp = header.biBitCount;
  const bool depthOk = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  const bool compressionOk = header.biCompression == BI_RGB || (header.biCompression == BI_BITFIELDS && bpp >= 16);
  return depthOk && compressionOk && header.biWidth > 0 && header.biHeight != 0 && header.biWidth <= 65536 &&
         std::abs(header.biHeight) <= 65536;
}

DibCodec::DibCodec(const BITMAPINFO* info)
    : width_(info->bmiHeader.biWidth),
      height_(std::abs(info->bmiHeader.biHeight)),
      bottomUp_(info->bmiHeader.biHeight > 0),
      bpp_(info->bmiHeader.biBitCount),
      rowBytes_(StrideFor(width_, bpp_)) {
  const auto* colours = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
  if (bpp_ <= 8) {
    // A used count of 0 means the full table, such as 16 entries for 4 bits.
    const uint32_t count = info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : (1u << bpp_);
    for (uint32_t i = 0; i < count && i < 256; ++i) {
      RGBQUAD quad;
      std::memcpy(&quad, colours + i * 4, 4);
      palette_.push_back(0xFF000000u | (quad.rgbRed << 16) | (quad.rgbGreen << 8) | quad.rgbBlue);
    }
  } else if (info->bmiHeader.biCompression == BI_BITFIELDS) {
    std::memcpy(masks_, colours, sizeof(masks_));
  } else if (bpp_ == 32) {
    // Plain 32-bit rows need 8-bit masks, while plain 16-bit rows keep the 5-5-5 defaults set in
    // the class.
    masks_[0] = 0xFF0000;
    masks_[1] = 0xFF00;
    masks_[2] = 0xFF;
  }
}

size_t DibCodec::RowOffset(int y) const {
  // A positive header height stores the bottom row first: of 10 rows, picture row 0 is stored row
  // 9.
  const int stored = bottomUp_ ? height_ - 1 - y : y;
  return static_cast<size_t>(stored) * rowBytes_;
}

void DibCodec::DecodeRow(const uint8_t* row, uint32_t* pixels) const {
  for (int x = 0; x < width_; ++x) {
    uint32_t pixel = 0;
    if (bpp_ <= 8) {
      const int bitOffset = x * bpp_;
      // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 gives bit offset 12, so byte
      // 1 shifted by 0, its low half.
      const unsigned index = (row[bitOffset / 8] >> (8 - bpp_ - bitOffset % 8)) & ((1u << bpp_) - 1);
      pixel = index < palette_.size() ? palette_[index] : 0xFF000000u;
    } else if (bpp_ == 16) {
      const uint32_t value = row[x * 2] | (row[x * 2 + 1] << 8);
      pixel = 0xFF000000u | (Expand(value, masks_[0]) << 16) | (Expand(value, masks_[1]) << 8) |
              Expand(value, masks_[2]);
    } else if (bpp_ == 24) {
      pixel = 0xFF000000u | (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
    } else {
      uint32_t value;
      std::memcpy(&value, row + x * 4, 4);
      // The top byte passes through unscaled as alpha, whereas the other depths come out opaque.
      pixel = (value & 0xFF000000u) | (Expand(value, masks_[0]) << 16) | (Expand(value, masks_[1]) << 8) |
              Expand(value, masks_[2]);
    }
    pixels[x] = pixel;
  }
}

void DibCodec::EncodeRow(const uint32_t* pixels, uint8_t* row) const {
  // Indices are OR-ed in below, so old bits must be cleared first.
  if (bpp_ <= 8) std::memset(row, 0, rowBytes_);
  for (int x = 0; x < width_; ++x) {
    const uint32_t pixel = pixels[x];
    if (bpp_ <= 8) {
      const int bitOffset = x * bpp_;
      row[bitOffset / 8] |= static_cast<uint8_t>(NearestIndex(pixel) << (8 - bpp_ - bitOffset % 8));
    } else if (bpp_ == 16) {
      const uint32_t value = Compress((pixel >> 16) & 0xFF, masks_[0]) | Compress((pixel >> 8) & 0xFF, masks_[1]) |
                             Compress(pixel & 0xFF, masks_[2]);
      row[x * 2] = value & 0xFF;
      row[x * 2 + 1] = (value >> 8) & 0xFF;
    } else if (bpp_ == 24) {
      row[x * 3] = pixel & 0xFF;
      row[x * 3 + 1] = (pixel >> 8) & 0xFF;
      row[x * 3 + 2] = (pixel >> 16) & 0xFF;
    } else {
      const uint32_t value = (pixel & 0xFF000000u) | Compress((pixel >> 16) & 0xFF, masks_[0]) |
                             Compress((pixel >> 8) & 0xFF, masks_[1]) | Compress(pixel & 0xFF, masks_[2]);
      std::memcpy(row + x * 4, &value, 4);
    }
  }
}

// Compares squared RGB distances and ignores alpha. On a tie the lower index wins, and an empty
// palette gives 0.
int DibCodec::NearestIndex(uint32_t pixel) const {
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < palette_.size(); ++i) {
    const long dr = static_cast<long>((pixel >> 16) & 0xFF) - ((palette_[i] >> 16) & 0xFF);
    const long dg = static_cast<long>((pixel >> 8) & 0xFF) - ((palette_[i] >> 8) & 0xFF);
    const long db = static_cast<long>(pixel & 0xFF) - (palette_[i] & 0xFF);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace qw::gdi
