/*
 * Draws lines, paths and regions onto the surface a device context targets. Most shapes become a
 * Mask limited to the clip's bounds, are paired with a PixelSource made from the brush or pen, and
 * go to Paint, which combines runs of equal coverage with the destination under the DC's ROP2. A
 * region filled with a flat colour skips the mask and goes to FillSolid. Paint and FillSolid hold
 * a SurfaceAccess while they write, and both read the clip and ROP2 from the DC at the time of the
 * call.
 */
#include "Painter.h"

#include <algorithm>
#include <cstdlib>

namespace qw::gdi {

namespace {

// Rectangles that do not meet give an empty result, not a negative size: columns 0 to 5 and 8 to
// 12 give left 8 and right 5, and right is then raised to 8.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Lengths in pixels, drawn and gap in turn. The count must be even, because StepLine tells the two
// apart by the parity of the index. An empty pattern means a solid line.
std::vector<int> DashPattern(int style) {
  switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

RECT PointsBounds(const std::vector<POINT>& points, int margin) {
  // The box starts inverted so that the first point sets all four sides. Right and bottom are
  // exclusive, hence the extra 1: the point (5, 5) with margin 1 gives 4, 4, 7, 7. With no points
  // the box stays inverted.
  RECT bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const POINT& p : points) {
    bounds.left = std::min(bounds.left, p.x - margin);
    bounds.top = std::min(bounds.top, p.y - margin);
    bounds.right = std::max(bounds.right, p.x + margin + 1);
    bounds.bottom = std::max(bounds.bottom, p.y + margin + 1);
  }
  return bounds;
}

}  // namespace

Mask::Mask(const RECT& box) : box_(box) {
  // An inverted or empty box counts as zero area, which leaves no values to index.
  const size_t area = static_cast<size_t>(std::max(0L, static_cast<long>(box.right - box.left))) *
                      std::max(0L, static_cast<long>(box.bottom - box.top));
  values_.assign(area, 0);
}

void Mask::AddRegion(const Region& region) {
  for (const RECT& rect : region.Rects()) {
    // Index does no range check, so the rectangle is cut to the box first.
    const RECT part = Intersect(rect, box_);
    for (int y = part.top; y < part.bottom; ++y) {
      std::fill_n(values_.begin() + Index(part.left, y), part.right - part.left, uint8_t{1});
    }
  }
}

void Mask::AddPath(const std::function<void(cairo_t*)>& build, bool stroke, double lineWidth, bool winding) {
  const int width = box_.right - box_.left, height = box_.bottom - box_.top;
  if (width <= 0 || height <= 0) return;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // `build` draws in surface coordinates; this moves the box's corner to the image's origin.
  cairo_translate(cr, -box_.left, -box_.top);
  build(cr);
  if (stroke) {
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  } else {
    cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Coverage is only ever added here, so earlier shapes in the mask remain. Rows are stepped
      // by the stride because cairo may pad them beyond the width.
      if (data[y * stride + x] >= 128) values_[static_cast<size_t>(y) * width + x] = 1;
    }
  }
  cairo_surface_destroy(surface);
}

// Only the clip's bounding box is used; Paint still cuts the mask to each rectangle of the clip.
RECT Painter::MaskBox(const RECT& bounds) const { return Intersect(dc_.EffectiveClip().Bounds(), bounds); }

namespace {

// A ROP2 as its minterms: which of ~p&~d, ~p&d, p&~d and p&d it keeps.
struct Rop2Terms {
  uint32_t notPenNotDst, notPenDst, penNotDst, penDst;
};

Rop2Terms TermsOf(int rop) {
  // ROP2 codes start at 1, and the code less one is the truth table, a bit for each minterm.
  // R2_XORPEN is 7, giving 6, which has bits 2 and 4 set: ~p&d and p&~d.
  const unsigned table = static_cast<unsigned>(rop - 1) & 0xF;
  const auto all = [table](unsigned bit) { return (table & bit) ? 0xFFFFFFFFu : 0u; };
  return {all(1), all(2), all(4), all(8)};
}

}  // namespace

uint32_t Painter::Rop2(int rop, uint32_t pen, uint32_t dst) {
  if (rop == R2_COPYPEN) return pen;
  const Rop2Terms t = TermsOf(rop);
  const uint32_t result = (t.notPenNotDst & ~pen & ~dst) | (t.notPenDst & ~pen & dst) | (t.penNotDst & pen & ~dst) |
                          (t.penDst & pen & dst);
  // The other operations would also combine the top bytes, so that byte is set to 255 here.
  return 0xFF000000u | (result & 0xFFFFFF);
}

// With the pen fixed, each destination bit becomes either what it keeps where
// it is set or what it gives where it is clear; a plain loop the compiler vectorises.
void Painter::FillSpan(int rop, uint32_t pixel, uint32_t* row, int count) {
  if (rop == R2_COPYPEN) {
    std::fill_n(row, count, pixel);
    return;
  }
  const Rop2Terms t = TermsOf(rop);
  // For R2_XORPEN whereSet is ~pixel and whereClear is pixel, so the loop computes the exclusive
  // or without looking at the operation again.
  const uint32_t whereSet = (t.notPenDst & ~pixel) | (t.penDst & pixel);
  const uint32_t whereClear = (t.notPenNotDst & ~pixel) | (t.penNotDst & pixel);
  for (int i = 0; i < count; ++i) {
    const uint32_t dst = row[i];
    row[i] = 0xFF000000u | (((dst & whereSet) | (~dst & whereClear)) & 0xFFFFFF);
  }
}

void Painter::PaintRun(int rop, const PixelSource& source, uint8_t coverage, int x, int y, int count,
                       uint32_t* row) {
  // `row` is the start of the surface row, so it is indexed by the absolute x. A source that
  // returns no value leaves that pixel unchanged.
  if (source.at) {
    for (int i = x; i < x + count; ++i) {
      const auto pixel = source.at(i, y, coverage);
      if (pixel) row[i] = Rop2(rop, *pixel, row[i]);
    }
    return;
  }
  // Slot 0 is left empty by PixelSource::Flat, so a coverage value above 2 paints nothing instead
  // of reading past the array.
  const std::optional<uint32_t>& flat = source.flat[coverage < 3 ? coverage : 0];
  if (flat) FillSpan(rop, *flat, row + x, count);
}

// Runs of equal coverage along each row of the mask within the clip.
void Painter::Paint(const Mask& mask, const PixelSource& source) {
  Surface* surface = dc_.Target();
  if (!surface) return;
  const Region clip = dc_.EffectiveClip();
  const int rop = dc_.State().rop2;
  SurfaceAccess access(surface);
  for (const RECT& rect : clip.Rects()) {
    const RECT part = Intersect(rect, mask.Box());
    if (part.left >= part.right) continue;
    for (int y = part.top; y < part.bottom; ++y) {
      uint32_t* row = surface->Row(y);
      const uint8_t* coverage = mask.RowFrom(part.left, y);
      const int width = part.right - part.left;
      // Coverage 1 1 1 2 2 0 gives one run of three, one of two and a last run that is skipped.
      for (int i = 0; i < width;) {
        const uint8_t value = coverage[i];
        int end = i + 1;
        while (end < width && coverage[end] == value) ++end;
        if (value) PaintRun(rop, source, value, part.left + i, y, end - i, row);
        i = end;
      }
    }
  }
}

void Painter::FillSolid(const Region& surfaceRegion, uint32_t pixel) {
  Surface* surface = dc_.Target();
  if (!surface) return;
  // FillSpan checks no bounds, so the clip in this intersection is what limits the rows and
  // columns written.
  const Region area = Region::Combine(surfaceRegion, dc_.EffectiveClip(), RGN_AND);
  const int rop = dc_.State().rop2;
  SurfaceAccess access(surface);
  for (const Region::Band& band : area.Bands()) {
    for (int y = band.top; y < band.bottom; ++y) {
      uint32_t* row = surface->Row(y);
      for (const Region::Span& span : band.spans) FillSpan(rop, pixel, row + span.left, span.right - span.left);
    }
  }
}

PixelSource Painter::BrushSource(const Brush& brush) const {
  const DcState& state = dc_.State();
  const POINT origin{dc_.Offset().x + state.brushOrg.x, dc_.Offset().y + state.brushOrg.y};
  const COLORREF text = state.textColor, bk = state.bkColor;
  const bool opaque = state.bkMode == OPAQUE;
  if (brush.IsSolid()) {
    // The DC's own brush colour applies only if the brush passed in is the selected one and its
    // handle is the stock DC brush; another solid brush uses its own colour.
    const uint32_t pixel = ToPixel(state.brush.object.get() == &brush && state.brush.handle == StockObjectDcBrush()
                                       ? state.dcBrushColor
                                       : brush.Log().lbColor);
    return PixelSource::Flat(pixel);
  }
  // The brush is captured by reference, so the source must not outlive it. The pattern is anchored
  // at the origin: with origin x 13, surface column 15 reads pattern column 2.
  return PixelSource::Positional([&brush, origin, text, bk, opaque](int x, int y, uint8_t) {
    return brush.PixelAt(x - origin.x, y - origin.y, text, bk, opaque);
  });
}

COLORREF Painter::PenColor() const {
  const DcState& state = dc_.State();
  return state.pen.handle == StockObjectDcPen() ? state.dcPenColor : state.pen.object->Log().lopnColor;
}

PixelSource Painter::PenSource() const {
  const uint32_t pen = ToPixel(PenColor());
  const uint32_t gap = ToPixel(dc_.State().bkColor);
  const bool opaque = dc_.State().bkMode == OPAQUE;
  // In transparent mode the gaps of a styled pen have no colour, so the destination shows through
  // them.
  return PixelSource::Flat(pen, opaque ? std::optional<uint32_t>(gap) : std::nullopt);
}

// Bresenham stepping, with dy kept negative. The end point is left out: (0, 0) to (3, 1) sets (0,
// 0), (1, 0) and (2, 1). The pattern position and run come by reference, so dashes carry on across
// the corners of a polyline.
void Painter::StepLine(Mask& mask, POINT from, POINT to, const std::vector<int>& pattern, size_t& patternPos,
                       int& run) {
  int x = from.x, y = from.y;
  const int dx = std::abs(to.x - x), dy = -std::abs(to.y - y);
  const int sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
  int error = dx + dy;
  while (x != to.x || y != to.y) {
    uint8_t value = 1;
    if (!pattern.empty()) {
      value = (patternPos % 2 == 0) ? 1 : 2;
      if (++run >= pattern[patternPos]) {
        run = 0;
        patternPos = (patternPos + 1) % pattern.size();
      }
    }
    // Set ignores points outside the box. The walk still covers the whole line, so the dash phase
    // is right where the line enters the clip.
    mask.Set(x, y, value);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void Painter::StrokePolyline(const std::vector<POINT>& points, bool closed) {
  const Pen& pen = *dc_.State().pen.object;
  if (pen.IsNull() || points.size() < 2) return;
  const int width = pen.Width();
  if (width > 1) {
    StrokePath(
        [&](cairo_t* cr) {
          // The half pixel moves each point from the pixel's corner to its centre in cairo's
          // coordinates.
          cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
          for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
          if (closed) cairo_close_path(cr);
        },
        PointsBounds(points, width));
    return;
  }
  // Widths 0 and 1 both come here and are drawn one pixel wide.
  Mask mask(MaskBox(PointsBounds(points, 1)));
  const std::vector<int> pattern = DashPattern(pen.Style());
  size_t patternPos = 0;
  int run = 0;
  for (size_t i = 1; i < points.size(); ++i) StepLine(mask, points[i - 1], points[i], pattern, patternPos, run);
  // The closing line stops short of the first point, which the first segment has already set.
  if (closed) StepLine(mask, points.back(), points.front(), pattern, patternPos, run);
  Paint(mask, PenSource());
}

void Painter::FillRegion(const Region& region, const Brush& brush) {
  if (brush.IsHollow()) return;
  const PixelSource source = BrushSource(brush);
  // Without a positional function the source came from a solid brush, and BrushSource has then
  // filled slot 1, so it can be dereferenced.
  if (!source.at) {
    FillSolid(region, *source.flat[1]);
    return;
  }
  Mask mask(MaskBox(region.Bounds()));
  mask.AddRegion(region);
  Paint(mask, source);
}

void Painter::FillPath(const std::function<void(cairo_t*)>& build, const RECT& bounds, const Brush& brush,
                       bool winding) {
  if (brush.IsHollow()) return;
  Mask mask(MaskBox(bounds));
  mask.AddPath(build, false, 0, winding);
  Paint(mask, BrushSource(brush));
}

void Painter::StrokePath(const std::function<void(cairo_t*)>& build, const RECT& bounds) {
  const Pen& pen = *dc_.State().pen.object;
  if (pen.IsNull()) return;
  // The stroke reaches half the pen's width beyond the path, so a full width on each side leaves
  // room for it.
  const int margin = pen.Width();
  Mask mask(MaskBox(RECT{bounds.left - margin, bounds.top - margin, bounds.right + margin, bounds.bottom + margin}));
  mask.AddPath(build, true, pen.Width(), false);
  Paint(mask, PenSource());
}

}  // namespace qw::gdi
