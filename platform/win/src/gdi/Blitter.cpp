#include "Blitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qw::gdi {

namespace {

RECT Normalise(RECT rect, bool* flipX, bool* flipY) {
  *flipX = rect.right < rect.left;
  *flipY = rect.bottom < rect.top;
  if (*flipX) std::swap(rect.left, rect.right);
  if (*flipY) std::swap(rect.top, rect.bottom);
  return rect;
}

uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t constant, uint32_t sourceAlpha) {
  const uint32_t value = (s * constant + 127) / 255 + (d * (255 - sourceAlpha) + 127) / 255;
  return std::min<uint32_t>(value, 255);
}

uint32_t AlphaBlendPixel(uint32_t s, uint32_t d, const BLENDFUNCTION& blend) {
  const uint32_t constant = blend.SourceConstantAlpha;
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  const uint32_t sourceAlpha = perPixel ? ((s >> 24) * constant + 127) / 255 : constant;
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    result |= BlendChannel((s >> shift) & 0xFF, (d >> shift) & 0xFF, constant, sourceAlpha) << shift;
  }
  const uint32_t alpha = BlendChannel(perPixel ? s >> 24 : 255, d >> 24, constant, sourceAlpha);
  return (alpha << 24) | result;
}

}  // namespace

uint32_t Blitter::Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return 0xFF000000u | (result & 0xFFFFFF);
}

std::vector<std::optional<uint32_t>> Blitter::Sample(const BlitSource& source, int width, int height, bool flipX,
                                                     bool flipY) const {
  bool srcFlipX = false, srcFlipY = false;
  const RECT rect = Normalise(source.rect, &srcFlipX, &srcFlipY);
  flipX = flipX != srcFlipX;
  flipY = flipY != srcFlipY;
  const int sw = rect.right - rect.left, sh = rect.bottom - rect.top;
  std::vector<std::optional<uint32_t>> out(static_cast<size_t>(width) * height);
  Surface& surface = *source.surface;
  for (int j = 0; j < height; ++j) {
    double v = (j + 0.5) * sh / height;
    if (flipY) v = sh - v;
    const int sy = rect.top + std::clamp(static_cast<int>(std::floor(v)), 0, sh - 1);
    if (sy < 0 || sy >= surface.Height()) continue;
    const uint32_t* row = surface.Row(sy);
    for (int i = 0; i < width; ++i) {
      double u = (i + 0.5) * sw / width;
      if (flipX) u = sw - u;
      const int sx = rect.left + std::clamp(static_cast<int>(std::floor(u)), 0, sw - 1);
      if (sx < 0 || sx >= surface.Width()) continue;
      out[static_cast<size_t>(j) * width + i] = row[sx];
    }
  }
  return out;
}

std::vector<std::optional<uint32_t>> Blitter::SampleSmooth(const BlitSource& source, int width, int height,
                                                           bool flipX, bool flipY) const {
  bool srcFlipX = false, srcFlipY = false;
  RECT rect = Normalise(source.rect, &srcFlipX, &srcFlipY);
  flipX = flipX != srcFlipX;
  flipY = flipY != srcFlipY;
  const int sw = rect.right - rect.left, sh = rect.bottom - rect.top;
  // An opaque copy of the source rectangle, so premultiplication leaves colours alone.
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
  auto* srcData = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(src));
  const int srcStride = cairo_image_surface_get_stride(src) / 4;
  for (int y = 0; y < sh; ++y) {
    const int sy = std::clamp(static_cast<int>(rect.top) + y, 0, source.surface->Height() - 1);
    const uint32_t* row = source.surface->Row(sy);
    for (int x = 0; x < sw; ++x) {
      const int sx = std::clamp(static_cast<int>(rect.left) + x, 0, source.surface->Width() - 1);
      srcData[y * srcStride + x] = 0xFF000000u | Convert(row[sx], source);
    }
  }
  cairo_surface_mark_dirty(src);
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(dst);
  cairo_translate(cr, flipX ? width : 0, flipY ? height : 0);
  cairo_scale(cr, (flipX ? -1.0 : 1.0) * width / sw, (flipY ? -1.0 : 1.0) * height / sh);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(dst);
  const auto* dstData = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(dst));
  const int dstStride = cairo_image_surface_get_stride(dst) / 4;
  std::vector<std::optional<uint32_t>> out(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out[static_cast<size_t>(y) * width + x] = dstData[y * dstStride + x];
  }
  cairo_surface_destroy(dst);
  cairo_surface_destroy(src);
  return out;
}

uint32_t Blitter::Convert(uint32_t pixel, const BlitSource& source) const {
  Surface* target = dst_.Target();
  const bool srcMono = source.surface->IsMono();
  const bool dstMono = target && target->IsMono();
  if (srcMono && !dstMono) {
    return ToPixel((pixel & 0xFFFFFF) == 0xFFFFFF ? dst_.State().bkColor : dst_.State().textColor);
  }
  if (!srcMono && dstMono) {
    return (pixel & 0xFFFFFF) == (ToPixel(source.bkColor) & 0xFFFFFF) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  return pixel;
}

uint32_t Blitter::Combine(const BlitParams& params, std::optional<uint32_t> pattern, uint32_t s, uint32_t d) const {
  if (params.kind == BlitKind::Alpha) return AlphaBlendPixel(s, d, params.blend);
  if (params.kind == BlitKind::Transparent) return 0xFF000000u | s;
  if (params.rop == SRCCOPY) return s;
  return Rop3(static_cast<uint8_t>(params.rop >> 16), pattern.value_or(0), s, d);
}

// A plain SRCCOPY of colour pixels at their own size (video frames drawn many
// times a second) is a row copy; everything else goes pixel by pixel. Where
// the source rectangle reaches past its surface the target is left as it was.
bool Blitter::CopyUnscaled(const RECT& dst, const Region& clip, const std::optional<BlitSource>& source,
                           const BlitParams& params, bool flipped) const {
  if (params.kind != BlitKind::Raster || params.rop != SRCCOPY || flipped || !source || !source->surface) return false;
  const RECT& src = source->rect;
  Surface& from = *source->surface;
  Surface* target = dst_.Target();
  if (target->IsMono() || from.IsMono() || src.right - src.left != dst.right - dst.left ||
      src.bottom - src.top != dst.bottom - dst.top) {
    return false;
  }
  const RECT sourceOnTarget{dst.left - src.left, dst.top - src.top, dst.left - src.left + from.Width(),
                            dst.top - src.top + from.Height()};
  const Region copied = Region::Combine(clip, Region::FromRect(sourceOnTarget), RGN_AND);
  for (const RECT& rect : copied.Rects()) {
    const size_t bytes = static_cast<size_t>(rect.right - rect.left) * sizeof(uint32_t);
    for (int y = rect.top; y < rect.bottom; ++y) {
      const uint32_t* in = from.Row(src.top + (y - dst.top)) + src.left + (rect.left - dst.left);
      std::memcpy(target->Row(y) + rect.left, in, bytes);
    }
  }
  return true;
}

bool Blitter::Run(const RECT& dstLogical, const std::optional<BlitSource>& source, const BlitParams& params) {
  Surface* target = dst_.Target();
  if (!target) return true;
  bool flipX = false, flipY = false;
  const RECT dst = Normalise(dst_.ToSurface(dstLogical), &flipX, &flipY);
  const int width = dst.right - dst.left, height = dst.bottom - dst.top;
  if (width <= 0 || height <= 0) return true;
  const bool needsSource = params.kind != BlitKind::Raster || UsesSource(params.rop);
  if (needsSource && (!source || !source->surface)) return false;
  const Region clip = Region::Combine(dst_.EffectiveClip(), Region::FromRect(dst), RGN_AND);
  const bool mono = target->IsMono();
  const Brush* brush = dst_.State().brush.object.get();
  const POINT brushOrigin{dst_.Offset().x + dst_.State().brushOrg.x, dst_.Offset().y + dst_.State().brushOrg.y};
  SurfaceAccess access(target, needsSource ? source->surface : nullptr);
  if (CopyUnscaled(dst, clip, source, params, flipX || flipY)) return true;
  std::vector<std::optional<uint32_t>> pixels;
  const bool converted = needsSource && dst_.State().stretchMode == HALFTONE && params.kind == BlitKind::Raster &&
                         (std::abs(source->rect.right - source->rect.left) != width ||
                          std::abs(source->rect.bottom - source->rect.top) != height);
  if (needsSource) {
    pixels = converted ? SampleSmooth(*source, width, height, flipX, flipY)
                       : Sample(*source, width, height, flipX, flipY);
  }
  const uint32_t key = ToPixel(params.transparent) & 0xFFFFFF;
  const bool usesPattern = params.kind == BlitKind::Raster && UsesPattern(params.rop);
  for (const RECT& rect : clip.Rects()) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      uint32_t* row = target->Row(y);
      for (int x = rect.left; x < rect.right; ++x) {
        uint32_t s = 0;
        if (needsSource) {
          const auto& sample = pixels[static_cast<size_t>(y - dst.top) * width + (x - dst.left)];
          if (!sample) continue;
          if (params.kind == BlitKind::Transparent && (*sample & 0xFFFFFF) == key) continue;
          s = converted ? *sample : Convert(*sample, *source);
        }
        std::optional<uint32_t> pattern;
        if (usesPattern && brush) {
          pattern = brush->PixelAt(x - brushOrigin.x, y - brushOrigin.y, dst_.State().textColor,
                                   dst_.State().bkColor, dst_.State().bkMode == OPAQUE);
          if (pattern && mono) pattern = ToMonoPixel(*pattern);
        }
        row[x] = Combine(params, pattern, s, row[x]);
      }
    }
  }
  return true;
}

}  // namespace qw::gdi
