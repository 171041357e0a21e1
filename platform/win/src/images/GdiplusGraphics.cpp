#include <algorithm>
#include <cmath>

#include "ImageCompositor.h"
#include "ImageFrames.h"
#include "gdiplus.h"
#include "qw/GdiBitmap.h"
#include "win/gdi.h"

namespace Gdiplus {

struct Graphics::Placement {
  Rect dest;
  qw::SourceArea source;
};

namespace {

Rect Rounded(const RectF& rect) {
  const INT left = INT(std::lround(rect.X));
  const INT top = INT(std::lround(rect.Y));
  return Rect(left, top, INT(std::lround(rect.X + rect.Width)) - left, INT(std::lround(rect.Y + rect.Height)) - top);
}

RECT Intersect(const Rect& area, const RECT& bounds) {
  RECT visible{std::max<LONG>(area.X, bounds.left), std::max<LONG>(area.Y, bounds.top),
               std::min<LONG>(area.GetRight(), bounds.right), std::min<LONG>(area.GetBottom(), bounds.bottom)};
  if (visible.right < visible.left) visible.right = visible.left;
  if (visible.bottom < visible.top) visible.bottom = visible.top;
  return visible;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool BlitLayer(HDC hdc, const qw::ArgbImage& layer, int x, int y) {
  HBITMAP bitmap = qw::CreateBitmapFromArgb(layer.width, layer.height, layer.pixels.data(), 32);
  if (!bitmap) return false;
  HDC memory = CreateCompatibleDC(hdc);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL done = AlphaBlend(hdc, x, y, layer.width, layer.height, memory, 0, 0, layer.width, layer.height, blend);
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return done != FALSE;
}

// Page units to device pixels: on a printer DC a unit is 1/100 inch
// (UnitDisplay), elsewhere one pixel.
Rect PageToDevice(HDC hdc, const Rect& rect) {
  if (!hdc || GetDeviceCaps(hdc, TECHNOLOGY) != DT_RASPRINTER) return rect;
  const double unitX = GetDeviceCaps(hdc, LOGPIXELSX) / 100.0;
  const double unitY = GetDeviceCaps(hdc, LOGPIXELSY) / 100.0;
  const INT left = INT(rect.X * unitX);
  const INT top = INT(rect.Y * unitY);
  return Rect(left, top, INT(rect.GetRight() * unitX) - left, INT(rect.GetBottom() * unitY) - top);
}

qw::DrawOptions OptionsOf(WrapMode wrap, bool colorKey, ARGB low, ARGB high) {
  return qw::DrawOptions{wrap != WrapModeClamp, colorKey, low, high};
}

}  // namespace

Graphics::Graphics(HDC hdc) : hdc_(hdc) {
  if (!hdc) Record(InvalidParameter);
}

Graphics::Graphics(Image* image) : target_(image) {
  if (!image || !image->frames_) Record(InvalidParameter);
}

Graphics* Graphics::FromHDC(HDC hdc) { return new Graphics(hdc); }

Graphics* Graphics::FromImage(Image* image) { return new Graphics(image); }

Status Graphics::Record(Status status) {
  if (status != Ok) lastStatus_ = status;
  return status;
}

Status Graphics::GetLastStatus() {
  const Status status = lastStatus_;
  lastStatus_ = Ok;
  return status;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  if (mode == InterpolationModeInvalid) return Record(InvalidParameter);
  interpolation_ = mode;
  return Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode == SmoothingModeInvalid) return Record(InvalidParameter);
  smoothing_ = mode;
  return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  if (!image) return Record(InvalidParameter);
  return DrawImage(image, Rect(x, y, INT(image->GetWidth()), INT(image->GetHeight())));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  return DrawImage(image, Rect(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
  return DrawImage(image, RectF(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, const RectF& destRect) { return DrawImage(image, Rounded(destRect)); }

Status Graphics::DrawImage(Image* image, const Rect& destRect) {
  if (!image || !image->frames_) return Record(InvalidParameter);
  const qw::ArgbImage& picture = image->frames_->Current();
  return Draw(image, Placement{destRect, {0, 0, double(picture.width), double(picture.height)}}, nullptr);
}

Status Graphics::DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit,
                           const ImageAttributes* imageAttributes, DrawImageAbort, VOID*) {
  return Draw(image, Placement{destRect, {double(srcx), double(srcy), double(srcwidth), double(srcheight)}},
              imageAttributes);
}

Status Graphics::DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                           Unit, const ImageAttributes* imageAttributes, DrawImageAbort, VOID*) {
  return Draw(image, Placement{Rounded(destRect), {srcx, srcy, srcwidth, srcheight}}, imageAttributes);
}

Status Graphics::Draw(Image* image, const Placement& placement, const ImageAttributes* attributes) {
  if (!image || !image->frames_ || (!hdc_ && !(target_ && target_->frames_))) return Record(InvalidParameter);
  const Rect dest = PageToDevice(hdc_, placement.dest);
  if (dest.Width <= 0 || dest.Height <= 0 || placement.source.width <= 0 || placement.source.height <= 0) return Ok;
  const RECT visible = Intersect(dest, Bounds(dest));
  if (IsEmpty(visible)) return Ok;
  const qw::DrawOptions options =
      attributes ? OptionsOf(attributes->wrap_, attributes->hasColorKey_, attributes->keyLow_.GetValue(),
                             attributes->keyHigh_.GetValue())
                 : qw::DrawOptions{};
  const qw::DestinationWindow window{dest.Width,           dest.Height,          visible.left - dest.X,
                                     visible.top - dest.Y, visible.right - dest.X, visible.bottom - dest.Y};
  const qw::ArgbImage layer = qw::RenderArea(image->frames_->Current(), placement.source, window, options);
  return Put(layer, visible.left, visible.top, false);
}

RECT Graphics::Bounds(const Rect& fallback) const {
  if (target_) {
    const qw::ArgbImage& picture = target_->frames_->Current();
    return RECT{0, 0, picture.width, picture.height};
  }
  RECT box{};
  if (GetClipBox(hdc_, &box) != ERROR) return box;
  return RECT{fallback.X, fallback.Y, fallback.GetRight(), fallback.GetBottom()};
}

Status Graphics::Put(const qw::ArgbImage& layer, int x, int y, bool replace) {
  if (hdc_) return BlitLayer(hdc_, layer, x, y) ? Ok : Record(Win32Error);
  qw::ArgbImage& picture = target_->frames_->Current();
  if (!replace) {
    qw::BlendOver(&picture, layer, x, y);
    return Ok;
  }
  for (int ly = 0; ly < layer.height; ++ly) {
    for (int lx = 0; lx < layer.width; ++lx) picture.At(x + lx, y + ly) = layer.At(lx, ly);
  }
  return Ok;
}

Status Graphics::Paint(const Rect& area, ARGB color, bool replace) {
  if (!hdc_ && !(target_ && target_->frames_)) return Record(InvalidParameter);
  const Rect device = PageToDevice(hdc_, area);
  const RECT visible = Intersect(device, Bounds(device));
  if (IsEmpty(visible)) return Ok;
  const auto layer = qw::ArgbImage::Filled(visible.right - visible.left, visible.bottom - visible.top, color);
  return Put(layer, visible.left, visible.top, replace);
}

Status Graphics::Clear(const Color& color) {
  if (!hdc_ && !(target_ && target_->frames_)) return Record(InvalidParameter);
  const RECT bounds = Bounds(Rect());
  return Paint(Rect(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top), color.GetValue(),
               true);
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect) {
  const auto* solid = dynamic_cast<const SolidBrush*>(brush);
  if (!solid) return Record(brush ? NotImplemented : InvalidParameter);
  Color color;
  solid->GetColor(&color);
  return Paint(rect, color.GetValue(), false);
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
  return FillRectangle(brush, Rect(x, y, width, height));
}

}  // namespace Gdiplus
