// Shapes become a coverage mask (cairo, antialiasing off, or our own line
// stepping); the mask is then painted through the DC's clip and ROP2 by our
// own loop, so raster operations and clipping are exact.
#pragma once

#include <cairo.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "DeviceContext.h"
#include "StockObjects.h"

namespace qw::gdi {

// Coverage over `box` (surface coordinates): 0 none, 1 pen or brush, 2 the gap of a styled pen.
class Mask {
 public:
  explicit Mask(const RECT& box);
  const RECT& Box() const { return box_; }
  uint8_t At(int x, int y) const { return values_[Index(x, y)]; }
  // The coverage of row `y` from column `x` on.
  const uint8_t* RowFrom(int x, int y) const { return values_.data() + Index(x, y); }
  void Set(int x, int y, uint8_t value) {
    if (x >= box_.left && x < box_.right && y >= box_.top && y < box_.bottom) values_[Index(x, y)] = value;
  }
  void AddRegion(const Region& region);
  // Fills or strokes the path `build` makes in surface coordinates.
  void AddPath(const std::function<void(cairo_t*)>& build, bool stroke, double lineWidth, bool winding);

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y - box_.top) * (box_.right - box_.left) + (x - box_.left);
  }
  RECT box_;
  std::vector<uint8_t> values_;
};

// The colour painted where a mask covers. Flat colours are looked up by the
// coverage value (none leaves the pixel as it is) and painted a run at a time;
// a positional source is asked for every pixel.
struct PixelSource {
  using At = std::function<std::optional<uint32_t>(int x, int y, uint8_t coverage)>;
  static PixelSource Flat(std::optional<uint32_t> covered, std::optional<uint32_t> gap = std::nullopt) {
    PixelSource source;
    source.flat[1] = covered;
    source.flat[2] = gap;
    return source;
  }
  static PixelSource Positional(At at) {
    PixelSource source;
    source.at = std::move(at);
    return source;
  }
  std::optional<uint32_t> flat[3];
  At at;
};

class Painter {
 public:
  explicit Painter(DeviceContext& dc) : dc_(dc) {}

  // The mask's box: the clip's bounds met with `bounds` (surface coordinates).
  RECT MaskBox(const RECT& bounds) const;
  void Paint(const Mask& mask, const PixelSource& source);

  PixelSource BrushSource(const Brush& brush) const;
  PixelSource PenSource() const;

  // Lines from the current pen; `closed` also joins the last point to the first.
  void StrokePolyline(const std::vector<POINT>& surfacePoints, bool closed);
  void FillRegion(const Region& surfaceRegion, const Brush& brush);
  // `pixel` combined by the DC's ROP2 into the region met with the clip.
  void FillSolid(const Region& surfaceRegion, uint32_t pixel);
  void FillPath(const std::function<void(cairo_t*)>& build, const RECT& bounds, const Brush& brush, bool winding);
  void StrokePath(const std::function<void(cairo_t*)>& build, const RECT& bounds);

  static uint32_t Rop2(int rop, uint32_t pen, uint32_t dst);
  // `count` pixels from `row` combined with `pixel` by `rop`.
  static void FillSpan(int rop, uint32_t pixel, uint32_t* row, int count);

 private:
  COLORREF PenColor() const;
  void PaintRun(int rop, const PixelSource& source, uint8_t coverage, int x, int y, int count, uint32_t* row);
  void StepLine(Mask& mask, POINT from, POINT to, const std::vector<int>& pattern, size_t& patternPos, int& run);

  DeviceContext& dc_;
};

}  // namespace qw::gdi
