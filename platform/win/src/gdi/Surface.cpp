/*
 * Keeps the pixel geometry of a surface and brackets drawing with its lock. SurfaceAccess locks
 * and calls BeginAccess; its destructor calls EndAccess before unlocking.
 */
#include "Surface.h"

namespace qw::gdi {

cairo_surface_t* Surface::CreateCairoSurface() {
  return cairo_image_surface_create_for_data(origin_, CAIRO_FORMAT_ARGB32, width_, height_,
                                             static_cast<int>(stride_));
}

void Surface::EndAccess() {
  // Drawing may leave colours or greys in a mono surface, so its pixels are reduced to black or
  // white while still locked.
  if (!mono_) return;
  for (int y = 0; y < height_; ++y) {
    uint32_t* row = Row(y);
    for (int x = 0; x < width_; ++x) row[x] = ToMonoPixel(row[x]);
  }
}

void Surface::SetPixels(uint8_t* origin, ptrdiff_t stride, int width, int height) {
  origin_ = origin;
  stride_ = stride;
  width_ = width;
  height_ = height;
}

SurfaceAccess::SurfaceAccess(Surface* first, Surface* second)
    : first_(first), second_(second == first ? nullptr : second) {
  if (first_ && second_) {
    // std::lock avoids a deadlock when another thread names the same pair in reverse order.
    std::lock(first_->Mutex(), second_->Mutex());
  } else if (first_) {
    first_->Mutex().lock();
  } else if (second_) {
    second_->Mutex().lock();
  }
  if (first_) first_->BeginAccess();
  if (second_) second_->BeginAccess();
}

SurfaceAccess::~SurfaceAccess() {
  if (second_) {
    second_->EndAccess();
    second_->Mutex().unlock();
  }
  if (first_) {
    first_->EndAccess();
    first_->Mutex().unlock();
  }
}

}  // namespace qw::gdi
