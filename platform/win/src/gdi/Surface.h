// Pixels a device context draws into: 0xAARRGGBB, rows `stride` bytes apart
// (negative for bottom-up DIBs). Drawing holds `mutex` through SurfaceAccess;
// only writers of disjoint areas of a window's back buffer share it.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "WriterFirstMutex.h"
#include "win/base.h"

namespace qw::gdi {

class Surface {
 public:
  virtual ~Surface() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsMono() const { return mono_; }
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(origin_ + static_cast<ptrdiff_t>(y) * stride_); }
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(origin_ + static_cast<ptrdiff_t>(y) * stride_);
  }
  ptrdiff_t Stride() const { return stride_; }
  RECT Bounds() const { return RECT{0, 0, width_, height_}; }
  // A cairo surface over the pixels; destroy it before the access ends.
  cairo_surface_t* CreateCairoSurface();

  WriterFirstMutex& Mutex() { return mutex_; }
  // Called with the mutex held around every drawing operation.
  virtual void BeginAccess() {}
  virtual void EndAccess();

 protected:
  void SetPixels(uint8_t* origin, ptrdiff_t stride, int width, int height);
  void SetMono(bool mono) { mono_ = mono; }

 private:
  WriterFirstMutex mutex_;
  uint8_t* origin_ = nullptr;
  ptrdiff_t stride_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool mono_ = false;
};

// Locks one or two surfaces for an operation (the same surface once).
class SurfaceAccess {
 public:
  explicit SurfaceAccess(Surface* first, Surface* second = nullptr);
  ~SurfaceAccess();
  SurfaceAccess(const SurfaceAccess&) = delete;
  SurfaceAccess& operator=(const SurfaceAccess&) = delete;

 private:
  Surface* first_;
  Surface* second_;
};

// Colour conversions between COLORREF (0x00BBGGRR) and pixels (0xAARRGGBB).
inline uint32_t ToPixel(COLORREF color) {
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
inline COLORREF ToColorRef(uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}
// Monochrome surfaces hold only black and white.
inline uint32_t ToMonoPixel(uint32_t pixel) {
  const unsigned luminance = (((pixel >> 16) & 0xFF) * 30 + ((pixel >> 8) & 0xFF) * 59 + (pixel & 0xFF) * 11) / 100;
  return luminance >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

}  // namespace qw::gdi
