#include "ImageCompositor.h"
#include "ImageFrames.h"
#include "gdiplus.h"
#include "qw/GdiBitmap.h"

namespace Gdiplus {
namespace {

std::unique_ptr<qw::ImageFrames> SingleFrame(qw::ArgbImage picture, int bitsPerPixel) {
  auto frames = std::make_unique<qw::ImageFrames>();
  frames->picture.format = qw::ImageFormat::Bmp;
  frames->picture.bitsPerPixel = bitsPerPixel;
  frames->picture.frames.push_back(std::move(picture));
  return frames;
}

bool Contains(const qw::ArgbImage& picture, INT x, INT y) {
  return x >= 0 && y >= 0 && x < picture.width && y < picture.height;
}

}  // namespace

Bitmap::Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement)
    : Image(filename, useEmbeddedColorManagement) {}

Bitmap::Bitmap(IStream* stream, BOOL useEmbeddedColorManagement) : Image(stream, useEmbeddedColorManagement) {}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  const bool supported = format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB ||
                         format == PixelFormat32bppRGB || format == PixelFormat24bppRGB;
  if (!supported || width <= 0 || height <= 0 || int64_t(width) * height > qw::kMaxImagePixels) {
    Record(InvalidParameter);
    return;
  }
  const bool opaque = format == PixelFormat32bppRGB || format == PixelFormat24bppRGB;
  Adopt(SingleFrame(qw::ArgbImage::Filled(width, height, opaque ? 0xFF000000u : 0u), opaque ? 24 : 32));
}

// The bitmap's alpha is not taken over: GDI bitmaps count as opaque here.
Bitmap::Bitmap(HBITMAP hbm, HPALETTE) {
  qw::ArgbImage picture;
  if (!qw::ReadBitmapArgb(hbm, &picture.width, &picture.height, &picture.pixels)) {
    Record(InvalidParameter);
    return;
  }
  for (uint32_t& pixel : picture.pixels) pixel |= 0xFF000000u;
  Adopt(SingleFrame(std::move(picture), 24));
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
  return new Bitmap(filename, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromStream(IStream* stream, BOOL useEmbeddedColorManagement) {
  return new Bitmap(stream, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromHBITMAP(HBITMAP hbm, HPALETTE hpal) { return new Bitmap(hbm, hpal); }

Status Bitmap::GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn) {
  if (!frames() || !hbmReturn) return Record(InvalidParameter);
  qw::ArgbImage picture = frames()->Current();
  for (uint32_t& pixel : picture.pixels) pixel = qw::BlendPixel(pixel, colorBackground.GetValue());
  *hbmReturn = qw::CreateBitmapFromArgb(picture.width, picture.height, picture.pixels.data(), 32);
  return *hbmReturn ? Ok : Record(Win32Error);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) {
  if (!frames() || !color || !Contains(frames()->Current(), x, y)) return Record(InvalidParameter);
  color->SetValue(frames()->Current().At(x, y));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
  if (!frames() || !Contains(frames()->Current(), x, y)) return Record(InvalidParameter);
  if (frames()->lock.active) return Record(WrongState);
  frames()->Current().At(x, y) = color.GetValue();
  return Ok;
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedBitmapData) {
  if (!frames() || !lockedBitmapData || format != PixelFormat32bppARGB || (flags & ImageLockModeUserInputBuf)) {
    return Record(InvalidParameter);
  }
  qw::LockedArea& lock = frames()->lock;
  if (lock.active) return Record(WrongState);
  const qw::ArgbImage& picture = frames()->Current();
  const Rect area = rect ? *rect : Rect(0, 0, picture.width, picture.height);
  if (area.Width <= 0 || area.Height <= 0 || !Contains(picture, area.X, area.Y) ||
      !Contains(picture, area.GetRight() - 1, area.GetBottom() - 1)) {
    return Record(InvalidParameter);
  }
  lock = qw::LockedArea{true, (flags & ImageLockModeWrite) != 0, area.X, area.Y, area.Width, area.Height, {}};
  lock.rows.reserve(size_t(area.Width) * size_t(area.Height));
  for (int y = area.Y; y < area.GetBottom(); ++y) {
    const auto row = picture.pixels.begin() + ptrdiff_t(size_t(y) * size_t(picture.width) + size_t(area.X));
    lock.rows.insert(lock.rows.end(), row, row + area.Width);
  }
  *lockedBitmapData = BitmapData{UINT(area.Width), UINT(area.Height), area.Width * 4, format, lock.rows.data(), 0};
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* lockedBitmapData) {
  if (!frames() || !lockedBitmapData) return Record(InvalidParameter);
  qw::LockedArea& lock = frames()->lock;
  if (!lock.active) return Record(WrongState);
  if (lock.writeBack) {
    qw::ArgbImage& picture = frames()->Current();
    for (int y = 0; y < lock.height; ++y) {
      for (int x = 0; x < lock.width; ++x) picture.At(lock.x + x, lock.y + y) = lock.rows[size_t(y * lock.width + x)];
    }
  }
  lock = qw::LockedArea{};
  return Ok;
}

}  // namespace Gdiplus
