// Bitmaps and icons from 32-bit pixels, for the image loaders.
#include "qw/GdiBitmap.h"

#include <algorithm>

#include "Bitmap.h"
#include "Icon.h"

using namespace qw::gdi;

namespace {

// Adding 127 before dividing by 255 rounds to the nearest value: channel 200 at alpha 128 becomes
// 25727 / 255 = 100.
uint32_t Premultiply(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 255) return pixel;
  const auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
  return (alpha << 24) | (scale((pixel >> 16) & 0xFF) << 16) | (scale((pixel >> 8) & 0xFF) << 8) | scale(pixel & 0xFF);
}

// The inverse is not exact: 100 at alpha 128 gives 25564 / 128 = 199, not the 200 it came from.
// Alpha 0 returns early to avoid dividing by zero, and the cap at 255 handles a channel larger
// than its alpha.
uint32_t Unpremultiply(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 255) return pixel;
  if (alpha == 0) return 0;
  const auto scale = [alpha](uint32_t channel) { return std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha); };
  return (alpha << 24) | (scale((pixel >> 16) & 0xFF) << 16) | (scale((pixel >> 8) & 0xFF) << 8) | scale(pixel & 0xFF);
}

}  // namespace

namespace qw {

HBITMAP CreateBitmapFromArgb(int width, int height, const uint32_t* topDownArgb, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || !topDownArgb) return nullptr;
  auto bitmap = Bitmap::CreateDevice(width, height, bitsPerPixel);
  {
    // The inner block ends the surface access before the bitmap gets a handle that others can look
    // up.
    SurfaceAccess access(bitmap.get());
    const bool keepAlpha = bitsPerPixel == 32;
    for (int y = 0; y < height; ++y) {
      uint32_t* row = bitmap->Row(y);
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = topDownArgb[static_cast<size_t>(y) * width + x];
        // Below 32 bits the alpha is forced to 255 and the colour is left unscaled.
        row[x] = keepAlpha ? Premultiply(pixel) : (0xFF000000u | pixel);
      }
    }
  }
  return static_cast<HBITMAP>(gdi::RegisterObject(bitmap));
}

bool ReadBitmapArgb(HBITMAP handle, int* width, int* height, std::vector<uint32_t>* topDownArgb) {
  const auto bitmap = gdi::Lookup<Bitmap>(handle);
  if (!bitmap) return false;
  SurfaceAccess access(bitmap.get());
  const int w = bitmap->Width(), h = bitmap->Height();
  // If every alpha byte of a 32-bit bitmap is zero, the alpha is taken as unused and the pixels
  // are read as opaque: 0x00112233 becomes 0xFF112233. One nonzero alpha anywhere makes the whole
  // image go through Unpremultiply.
  bool hasAlpha = false;
  if (bitmap->BitsPerPixel() == 32) {
    for (int y = 0; y < h && !hasAlpha; ++y) {
      const uint32_t* row = bitmap->Row(y);
      for (int x = 0; x < w; ++x) hasAlpha = hasAlpha || (row[x] >> 24) != 0;
    }
  }
  topDownArgb->resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = bitmap->Row(y);
    for (int x = 0; x < w; ++x) {
      (*topDownArgb)[static_cast<size_t>(y) * w + x] = hasAlpha ? Unpremultiply(row[x]) : (0xFF000000u | row[x]);
    }
  }
  *width = w;
  *height = h;
  return true;
}

HICON CreateIconFromArgb(int width, int height, const uint32_t* topDownArgb, bool isCursor, int hotX, int hotY) {
  if (width <= 0 || height <= 0 || !topDownArgb) return nullptr;
  // The pixels are copied, so the caller may free its buffer on return. They stay straight alpha,
  // without Premultiply.
  std::vector<uint32_t> pixels(topDownArgb, topDownArgb + static_cast<size_t>(width) * height);
  return static_cast<HICON>(
      gdi::RegisterObject(std::make_shared<Icon>(width, height, std::move(pixels), isCursor, hotX, hotY)));
}

bool ReadIconArgb(HICON handle, IconPixels* out) {
  // The shared pointer keeps the icon alive while its fields are read; on failure `out` is left
  // untouched.
  const auto icon = gdi::Lookup<Icon>(handle);
  if (!icon) return false;
  *out = IconPixels{icon->Width(), icon->Height(), icon->IsCursor(), icon->HotX(), icon->HotY(), icon->Argb()};
  return true;
}

}  // namespace qw
