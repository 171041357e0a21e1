// A picture of 0xAARRGGBB pixels with straight alpha, rows top-down.
#pragma once

#include <cstdint>
#include <vector>

#include "win/gdi.h"

namespace qw::imagelist {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kTransparent = 0x00000000u;

uint32_t ArgbFromColorref(COLORREF color);
COLORREF ColorrefFromArgb(uint32_t pixel);

class ArgbImage {
 public:
  ArgbImage() = default;
  ArgbImage(int width, int height, uint32_t fill);
  ArgbImage(int width, int height, std::vector<uint32_t> topDownPixels);

  // False for a stale handle.
  static bool FromBitmap(HBITMAP bitmap, ArgbImage* out);
  HBITMAP ToBitmap(int bitsPerPixel) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  uint32_t At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, uint32_t pixel) { pixels_[Index(x, y)] = pixel; }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

  // The `width` x `height` area at (left, top); parts outside this picture are `fill`.
  ArgbImage Crop(int left, int top, int width, int height, uint32_t fill) const;
  // Stretched or shrunk to the size, nearest pixel.
  ArgbImage Scaled(int width, int height) const;
  // This picture copied in at (left, top).
  void Paste(const ArgbImage& part, int left, int top);

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace qw::imagelist
