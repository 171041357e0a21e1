// A GDI bitmap: device bitmaps keep their own pixels; DIB sections draw into
// the caller-visible bits (directly for 32 bits per pixel, else through a copy
// refreshed around every drawing operation).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "DibCodec.h"
#include "GdiObject.h"
#include "Surface.h"

namespace qw::gdi {

class Bitmap : public GdiObject, public Surface {
 public:
  // Black pixels; monochrome when `bitsPerPixel` is 1.
  static std::shared_ptr<Bitmap> CreateDevice(int width, int height, int bitsPerPixel);
  // Null for unsupported formats; `bits` receives the section's bits.
  static std::shared_ptr<Bitmap> CreateDibSection(const BITMAPINFO* info, void** bits);
  // The caller's bits of a 32-bit plain RGB DIB, read where they lie for the
  // length of one drawing call; null for other formats.
  static std::shared_ptr<Bitmap> ViewOfDib(const BITMAPINFO* info, const void* bits);

  // A large device bitmap leaves its pixels to the thread's next one.
  ~Bitmap() override;

  int BitsPerPixel() const { return bitsPerPixel_; }
  bool IsDibSection() const { return dib_.has_value(); }
  void FillBitmapInfo(BITMAP* out);
  void FillDibSection(DIBSECTION* out);

  void BeginAccess() override;
  void EndAccess() override;

 private:
  Bitmap() : GdiObject(OBJ_BITMAP) {}

  int bitsPerPixel_ = 32;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> dibBits_;
  std::vector<uint8_t> dibInfo_;
  std::optional<DibCodec> dib_;
  bool direct_ = false;
};

}  // namespace qw::gdi
