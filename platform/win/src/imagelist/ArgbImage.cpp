/*
 * Converts between COLORREF, bitmaps and 0xAARRGGBB pixels, and cuts, scales and pastes pictures
 * by copying whole pixels, alpha included, without blending. Crop and Paste accept positions
 * outside the picture because they test each coordinate before At or Set, which do no checks of
 * their own.
 */
#include "ArgbImage.h"

#include "qw/GdiBitmap.h"

namespace qw::imagelist {

uint32_t ArgbFromColorref(COLORREF color) {
  // COLORREF holds red in its low byte, so red and blue trade places: 0x00332211 becomes
  // 0xFF112233.
  return kOpaque | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

COLORREF ColorrefFromArgb(uint32_t pixel) { return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }

ArgbImage::ArgbImage(int width, int height, uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

ArgbImage::ArgbImage(int width, int height, std::vector<uint32_t> topDownPixels)
    : width_(width), height_(height), pixels_(std::move(topDownPixels)) {}

bool ArgbImage::FromBitmap(HBITMAP bitmap, ArgbImage* out) {
  ArgbImage image;
  // Reads into a local picture so that a failure leaves `*out` untouched.
  if (!ReadBitmapArgb(bitmap, &image.width_, &image.height_, &image.pixels_)) return false;
  *out = std::move(image);
  return true;
}

HBITMAP ArgbImage::ToBitmap(int bitsPerPixel) const {
  return CreateBitmapFromArgb(width_, height_, pixels_.data(), bitsPerPixel);
}

ArgbImage ArgbImage::Crop(int left, int top, int width, int height, uint32_t fill) const {
  ArgbImage part(width, height, fill);
  for (int y = 0; y < height; ++y) {
    const int sourceY = top + y;
    // Skipped rows and columns keep the `fill` the part was built with.
    if (sourceY < 0 || sourceY >= height_) continue;
    for (int x = 0; x < width; ++x) {
      const int sourceX = left + x;
      if (sourceX >= 0 && sourceX < width_) part.Set(x, y, At(sourceX, sourceY));
    }
  }
  return part;
}

ArgbImage ArgbImage::Scaled(int width, int height) const {
  if (width == width_ && height == height_) return *this;
  ArgbImage scaled(width, height, kTransparent);
  for (int y = 0; y < height; ++y) {
    // Rounds down, so the result stays below height_: going from 4 rows to 2, row 1 reads row 2.
    // The 64-bit product avoids overflow.
    const int sourceY = static_cast<int>(static_cast<int64_t>(y) * height_ / height);
    for (int x = 0; x < width; ++x) {
      scaled.Set(x, y, At(static_cast<int>(static_cast<int64_t>(x) * width_ / width), sourceY));
    }
  }
  return scaled;
}

void ArgbImage::Paste(const ArgbImage& part, int left, int top) {
  for (int y = 0; y < part.Height(); ++y) {
    for (int x = 0; x < part.Width(); ++x) {
      const int targetX = left + x, targetY = top + y;
      if (targetX >= 0 && targetX < width_ && targetY >= 0 && targetY < height_) Set(targetX, targetY, part.At(x, y));
    }
  }
}

}  // namespace qw::imagelist
