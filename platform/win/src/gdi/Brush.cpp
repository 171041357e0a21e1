#include "Brush.h"

#include "Surface.h"

namespace qw::gdi {

namespace {

bool HatchCovers(int hatch, int x, int y) {
  const int u = x & 7, v = y & 7;
  switch (hatch) {
    case HS_HORIZONTAL: return v == 7;
    case HS_VERTICAL: return u == 7;
    case HS_FDIAGONAL: return u == v;
    case HS_BDIAGONAL: return u == 7 - v;
    case HS_CROSS: return u == 7 || v == 7;
    default: return u == v || u == 7 - v;
  }
}

}  // namespace

std::shared_ptr<Brush> Brush::Solid(COLORREF color) {
  std::shared_ptr<Brush> brush(new Brush);
  brush->log_ = LOGBRUSH{BS_SOLID, color & 0xFFFFFF, 0};
  return brush;
}

std::shared_ptr<Brush> Brush::Hollow() {
  std::shared_ptr<Brush> brush(new Brush);
  brush->log_ = LOGBRUSH{BS_NULL, 0, 0};
  return brush;
}

std::shared_ptr<Brush> Brush::Hatch(int hatch, COLORREF color) {
  std::shared_ptr<Brush> brush(new Brush);
  brush->log_ = LOGBRUSH{BS_HATCHED, color & 0xFFFFFF, static_cast<ULONG_PTR>(hatch)};
  return brush;
}

std::shared_ptr<Brush> Brush::Pattern(int width, int height, std::vector<uint32_t> pixels, bool mono) {
  std::shared_ptr<Brush> brush(new Brush);
  brush->log_ = LOGBRUSH{BS_PATTERN, 0, 0};
  brush->patternWidth_ = width;
  brush->patternHeight_ = height;
  brush->pattern_ = std::move(pixels);
  brush->monoPattern_ = mono;
  return brush;
}

std::optional<uint32_t> Brush::PixelAt(int x, int y, COLORREF textColor, COLORREF bkColor, bool opaqueBk) const {
  switch (log_.lbStyle) {
    case BS_SOLID: return ToPixel(log_.lbColor);
    case BS_HATCHED:
      if (HatchCovers(static_cast<int>(log_.lbHatch), x, y)) return ToPixel(log_.lbColor);
      if (opaqueBk) return ToPixel(bkColor);
      return std::nullopt;
    case BS_PATTERN: {
      if (pattern_.empty()) return std::nullopt;
      const int u = ((x % patternWidth_) + patternWidth_) % patternWidth_;
      const int v = ((y % patternHeight_) + patternHeight_) % patternHeight_;
      const uint32_t pixel = pattern_[static_cast<size_t>(v) * patternWidth_ + u];
      if (monoPattern_) return ToPixel((pixel & 0xFFFFFF) == 0xFFFFFF ? bkColor : textColor);
      return 0xFF000000u | pixel;
    }
    default: return std::nullopt;
  }
}

}  // namespace qw::gdi
