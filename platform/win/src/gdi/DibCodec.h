// Rows of device-independent bitmaps to and from 0xAARRGGBB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/gdi.h"

namespace qw::gdi {

class DibCodec {
 public:
  // False for formats we do not read (compressed, odd depths, bad sizes).
  static bool IsSupported(const BITMAPINFOHEADER& header);
  explicit DibCodec(const BITMAPINFO* info);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool BottomUp() const { return bottomUp_; }
  int BitsPerPixel() const { return bpp_; }
  size_t RowBytes() const { return rowBytes_; }
  size_t ImageBytes() const { return rowBytes_ * static_cast<size_t>(height_); }
  // The bytes of picture row `y` (0 = top) within `bits`.
  size_t RowOffset(int y) const;

  void DecodeRow(const uint8_t* row, uint32_t* pixels) const;
  void EncodeRow(const uint32_t* pixels, uint8_t* row) const;

  static size_t StrideFor(int width, int bitsPerPixel) {
    return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
  }

 private:
  int NearestIndex(uint32_t pixel) const;

  int width_;
  int height_;
  bool bottomUp_;
  int bpp_;
  size_t rowBytes_;
  std::vector<uint32_t> palette_;
  uint32_t masks_[3] = {0x7C00, 0x03E0, 0x001F};
};

}  // namespace qw::gdi
