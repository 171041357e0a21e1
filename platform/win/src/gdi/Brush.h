// A brush: solid, hatched, a pattern bitmap, or hollow. The colour of a pixel
// depends on its device position (hatches and patterns start at 0, 0).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "GdiObject.h"

namespace qw::gdi {

class Brush : public GdiObject {
 public:
  static std::shared_ptr<Brush> Solid(COLORREF color);
  static std::shared_ptr<Brush> Hollow();
  static std::shared_ptr<Brush> Hatch(int hatch, COLORREF color);
  // A copy of the bitmap's pixels; `mono` patterns take the DC's text and background colours.
  static std::shared_ptr<Brush> Pattern(int width, int height, std::vector<uint32_t> pixels, bool mono);

  const LOGBRUSH& Log() const { return log_; }
  bool IsHollow() const { return log_.lbStyle == BS_NULL; }
  bool IsSolid() const { return log_.lbStyle == BS_SOLID; }

  // The pixel for device position x, y; nullopt where nothing is painted
  // (hatch gaps in transparent background mode).
  std::optional<uint32_t> PixelAt(int x, int y, COLORREF textColor, COLORREF bkColor, bool opaqueBk) const;

 private:
  Brush() : GdiObject(OBJ_BRUSH) {}

  LOGBRUSH log_{};
  int patternWidth_ = 0;
  int patternHeight_ = 0;
  std::vector<uint32_t> pattern_;
  bool monoPattern_ = false;
};

}  // namespace qw::gdi
