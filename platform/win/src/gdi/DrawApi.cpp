// Lines, shapes, pixels and gradients.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Painter.h"
#include "RegionObject.h"

using namespace qw::gdi;

namespace {

// Runs fn on the DC, which the shared pointer keeps alive until fn returns. TRUE only says that
// the DC was found; whether fn drew something is not reported.
template <class Fn>
BOOL WithDc(HDC hdc, Fn fn) {
  const auto dc = LookupDc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  fn(*dc);
  return TRUE;
}

std::vector<POINT> ToSurface(const DeviceContext& dc, const POINT* points, int count) {
  std::vector<POINT> out;
  for (int i = 0; i < count; ++i) out.push_back(dc.ToSurface(points[i].x, points[i].y));
  return out;
}

RECT Ordered(RECT rect) {
  if (rect.right < rect.left) std::swap(rect.left, rect.right);
  if (rect.bottom < rect.top) std::swap(rect.top, rect.bottom);
  return rect;
}

// The outline a 1-pixel pen draws runs on the outermost pixels of the box.
void EllipsePath(cairo_t* cr, const RECT& box, double inset) {
  // With an inset of 0.5 a box from 10 to 20 gives w = 9 and a path from 10.5 to 19.5, so a
  // 1-pixel pen covers columns 10 to 19 at the widest.
  const double w = box.right - box.left - 2 * inset, h = box.bottom - box.top - 2 * inset;
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, box.left + inset + w / 2, box.top + inset + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Takes the scale away before the caller strokes. The path keeps its shape, but a pen used under
  // the scale would be stretched with it.
  cairo_restore(cr);
}

void RoundRectPath(cairo_t* cr, const RECT& box, double inset, double ew, double eh) {
  const double l = box.left + inset, t = box.top + inset, r = box.right - inset, b = box.bottom - inset;
  // Corner radii are capped at half the side, so neighbouring corners can meet but not overlap.
  const double rx = std::min(ew / 2, (r - l) / 2), ry = std::min(eh / 2, (b - t) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, l, t, r - l, b - t);
    return;
  }
  auto corner = [&](double cx, double cy, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  // Drops the current point, so no line leads from an earlier path to the first arc. The arcs run
  // clockwise on screen, and cairo joins them with the straight sides.
  cairo_new_sub_path(cr);
  corner(r - rx, t + ry, -M_PI / 2);
  corner(r - rx, b - ry, 0);
  corner(l + rx, b - ry, M_PI / 2);
  corner(l + rx, t + ry, M_PI);
  cairo_close_path(cr);
}

// Measures the angle after scaling the box to a unit circle, the space ArcPath draws in. In a 200
// by 100 box at 0,0 the point 200,100 gives atan2(1, 1), 45 degrees, not the 27 seen unscaled. The
// floor of 1.0 avoids dividing by zero in a flat box.
double AngleOf(const RECT& box, POINT p) {
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double rx = std::max(1.0, (box.right - box.left) / 2.0), ry = std::max(1.0, (box.bottom - box.top) / 2.0);
  return std::atan2((p.y - cy) / ry, (p.x - cx) / rx);
}

enum class ArcShape { Open, Pie, Chord };

// Windows arcs run counter-clockwise on screen from the first radial to the second.
void ArcPath(cairo_t* cr, const RECT& box, double inset, double from, double to, ArcShape shape) {
  const double w = box.right - box.left - 2 * inset, h = box.bottom - box.top - 2 * inset;
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, box.left + inset + w / 2, box.top + inset + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  // From the centre cairo draws a line to the start of the arc, and closing the path adds the
  // other radius. A chord closes straight across.
  if (shape == ArcShape::Pie) cairo_move_to(cr, 0, 0);
  cairo_arc_negative(cr, 0, 0, 1, from, to);
  if (shape != ArcShape::Open) cairo_close_path(cr);
  cairo_restore(cr);
}

BOOL DrawArc(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2, ArcShape shape) {
  return WithDc(hdc, [&](DeviceContext& dc) {
    const RECT box = Ordered(dc.ToSurface(RECT{l, t, r, b}));
    const double from = AngleOf(box, dc.ToSurface(x1, y1)), to = AngleOf(box, dc.ToSurface(x2, y2));
    Painter painter(dc);
    // The interior is painted first so that the outline lies over its edge; an open arc gets only
    // the stroke.
    if (shape != ArcShape::Open) {
      painter.FillPath([&](cairo_t* cr) { ArcPath(cr, box, 0.5, from, to, shape); }, box, *dc.State().brush.object,
                       false);
    }
    painter.StrokePath([&](cairo_t* cr) { ArcPath(cr, box, 0.5, from, to, shape); }, box);
  });
}

// Blends from a towards b as t goes from 0 to 1. The subtraction is done in int, so a channel may
// fall as well as rise. Vertex alpha is ignored and the pixel is opaque.
uint32_t GradientPixel(const TRIVERTEX& a, const TRIVERTEX& b, double t) {
  const auto mix = [t](COLOR16 from, COLOR16 to) {
    return static_cast<uint32_t>(std::lround((from + (to - from) * t) / 256.0)) & 0xFF;
  };
  return 0xFF000000u | (mix(a.Red, b.Red) << 16) | (mix(a.Green, b.Green) << 8) | mix(a.Blue, b.Blue);
}

// The colour depends on one coordinate only: a vertical gradient fills each
// row with one colour, a horizontal one copies one row of colours.
void GradientRect(DeviceContext& dc, const TRIVERTEX& first, const TRIVERTEX& second, bool vertical) {
  Surface* surface = dc.Target();
  if (!surface) return;
  // Takes the vertex with the smaller coordinate as a, so offsets from start are not negative
  // inside the box, whichever order the mesh names them in.
  const TRIVERTEX& a = (vertical ? first.y <= second.y : first.x <= second.x) ? first : second;
  const TRIVERTEX& b = &a == &first ? second : first;
  const RECT box = Ordered(dc.ToSurface(RECT{first.x, first.y, second.x, second.y}));
  const POINT start = dc.ToSurface(a.x, a.y);
  const double span = vertical ? box.bottom - box.top : box.right - box.left;
  const auto colourAt = [&](int offset) {
    // The last pixel, not the exclusive edge, reaches b: with a span of 5, offsets 0 to 4 give t =
    // 0, 0.25, 0.5, 0.75 and 1. A span of 1 takes t = 0 and avoids dividing by zero.
    const double t = span > 1 ? offset / (span - 1) : 0;
    return GradientPixel(a, b, std::clamp(t, 0.0, 1.0));
  };
  const Region area = Region::Combine(Region::FromRect(box), dc.EffectiveClip(), RGN_AND);
  std::vector<uint32_t> columns;
  if (!vertical) {
    // Holds one colour per column of the unclipped box, so a clipped span finds its first colour
    // at part.left - box.left.
    for (int x = box.left; x < box.right; ++x) columns.push_back(colourAt(x - start.x));
  }
  SurfaceAccess access(surface);
  for (const Region::Band& band : area.Bands()) {
    for (int y = band.top; y < band.bottom; ++y) {
      uint32_t* row = surface->Row(y);
      const uint32_t rowColour = vertical ? colourAt(y - start.y) : 0;
      for (const Region::Span& part : band.spans) {
        if (vertical) {
          std::fill(row + part.left, row + part.right, rowColour);
        } else {
          std::copy_n(columns.begin() + (part.left - box.left), part.right - part.left, row + part.left);
        }
      }
    }
  }
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, [&](DeviceContext& dc) {
    if (lppt) *lppt = dc.State().position;
    dc.State().position = POINT{x, y};
  });
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  return WithDc(hdc, [&](DeviceContext& dc) {
    // The position is stored in logical coordinates and mapped here, so a change of origin since
    // MoveToEx shifts the start of the line too.
    const POINT from = dc.State().position;
    Painter(dc).StrokePolyline({dc.ToSurface(from.x, from.y), dc.ToSurface(x, y)}, false);
    dc.State().position = POINT{x, y};
  });
}

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  if (!apt || cpt < 2) return FALSE;
  return WithDc(hdc, [&](DeviceContext& dc) { Painter(dc).StrokePolyline(ToSurface(dc, apt, cpt), false); });
}

BOOL WINAPI PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz) {
  if (!apt || !asz || csz <= 0) return FALSE;
  return WithDc(hdc, [&](DeviceContext& dc) {
    std::vector<std::vector<POINT>> polygons;
    const POINT* next = apt;
    for (int i = 0; i < csz; ++i) {
      // The polygons' points follow one another in one array: with sizes 3 and 4, the second
      // polygon starts at apt[3].
      polygons.push_back(ToSurface(dc, next, asz[i]));
      next += asz[i];
    }
    Painter painter(dc);
    // The polygons are filled as one region, so the fill mode decides what happens where they
    // overlap. The outlines follow on top, one closed line per polygon.
    painter.FillRegion(Region::FromPolygons(polygons, dc.State().polyFillMode), *dc.State().brush.object);
    for (const auto& polygon : polygons) painter.StrokePolyline(polygon, true);
  });
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
  if (!apt || cpt < 2) return FALSE;
  const INT count = cpt;
  return PolyPolygon(hdc, apt, &count, 1);
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, [&](DeviceContext& dc) {
    const RECT box = Ordered(dc.ToSurface(RECT{left, top, right, bottom}));
    Painter painter(dc);
    const bool outlined = !dc.State().pen.object->IsNull();
    // Starts the fill where the pen ends: a 3-pixel pen centred on column 10 covers 9 to 11, and
    // its inset of 2 begins the fill at 12.
    const int inset = outlined ? dc.State().pen.object->Width() / 2 + 1 : 0;
    // Without a pen the filled area loses the right and bottom edges.
    const RECT inner = outlined ? RECT{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset}
                                : RECT{box.left, box.top, box.right - 1, box.bottom - 1};
    painter.FillRegion(Region::FromRect(inner), *dc.State().brush.object);
    if (outlined && box.right - box.left > 0 && box.bottom - box.top > 0) {
      painter.StrokePolyline({POINT{box.left, box.top}, POINT{box.right - 1, box.top},
                              POINT{box.right - 1, box.bottom - 1}, POINT{box.left, box.bottom - 1}},
                             true);
    }
  });
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  return WithDc(hdc, [&](DeviceContext& dc) {
    const RECT box = Ordered(dc.ToSurface(RECT{left, top, right, bottom}));
    Painter painter(dc);
    painter.FillRegion(Region::FromRoundRect(box, width, height), *dc.State().brush.object);
    painter.StrokePath([&](cairo_t* cr) { RoundRectPath(cr, box, 0.5, width, height); }, box);
  });
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, [&](DeviceContext& dc) {
    const RECT box = Ordered(dc.ToSurface(RECT{left, top, right, bottom}));
    Painter painter(dc);
    painter.FillRegion(Region::FromEllipse(box), *dc.State().brush.object);
    painter.StrokePath([&](cairo_t* cr) { EllipsePath(cr, box, 0.5); }, box);
  });
}

BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return DrawArc(hdc, x1, y1, x2, y2, x3, y3, x4, y4, ArcShape::Open);
}

BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2) {
  return DrawArc(hdc, left, top, right, bottom, xr1, yr1, xr2, yr2, ArcShape::Pie);
}

BOOL WINAPI Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return DrawArc(hdc, x1, y1, x2, y2, x3, y3, x4, y4, ArcShape::Chord);
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  const auto dc = LookupDc(hdc);
  if (!dc || !dc->Target()) return CLR_INVALID;
  const POINT p = dc->ToSurface(x, y);
  // The effective clip lies within the surface bounds, so this test also keeps the direct row
  // access below inside the pixels.
  if (!dc->EffectiveClip().Contains(p.x, p.y)) return CLR_INVALID;
  Surface* surface = dc->Target();
  SurfaceAccess access(surface);
  surface->Row(p.y)[p.x] = surface->IsMono() ? ToMonoPixel(ToPixel(color)) : ToPixel(color);
  // Reads back what was stored, so a monochrome surface reports the colour it was reduced to, not
  // the one asked for.
  return ToColorRef(surface->Row(p.y)[p.x]);
}

BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color) {
  return SetPixel(hdc, x, y, color) == CLR_INVALID ? FALSE : TRUE;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  const auto dc = LookupDc(hdc);
  if (!dc || !dc->Target()) return CLR_INVALID;
  const POINT p = dc->ToSurface(x, y);
  if (!dc->EffectiveClip().Contains(p.x, p.y)) return CLR_INVALID;
  Surface* surface = dc->Target();
  SurfaceAccess access(surface);
  return ToColorRef(surface->Row(p.y)[p.x]);
}

BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode) {
  if (!pVertex || !pMesh || ulMode == GRADIENT_FILL_TRIANGLE) return FALSE;
  const auto* rects = static_cast<const GRADIENT_RECT*>(pMesh);
  for (ULONG i = 0; i < nMesh; ++i) {
    // The whole mesh is checked before drawing starts, so a bad index leaves nothing half painted.
    if (rects[i].UpperLeft >= nVertex || rects[i].LowerRight >= nVertex) return FALSE;
  }
  return WithDc(hdc, [&](DeviceContext& dc) {
    for (ULONG i = 0; i < nMesh; ++i) {
      GradientRect(dc, pVertex[rects[i].UpperLeft], pVertex[rects[i].LowerRight], ulMode == GRADIENT_FILL_RECT_V);
    }
  });
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
  Region region;
  const auto brush = Lookup<Brush>(hbr);
  if (!ReadRegion(hrgn, &region) || !brush) return FALSE;
  return WithDc(hdc, [&](DeviceContext& dc) {
    // The region is in logical coordinates, so this local copy is moved by the place where logical
    // 0,0 lands on the surface.
    const POINT origin = dc.ToSurface(0, 0);
    region.Offset(origin.x, origin.y);
    Painter(dc).FillRegion(region, *brush);
  });
}

BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn) {
  const auto dc = LookupDc(hdc);
  return dc ? FillRgn(hdc, hrgn, static_cast<HBRUSH>(dc->State().brush.handle)) : FALSE;
}

BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
  Region region;
  const auto brush = Lookup<Brush>(hbr);
  if (!ReadRegion(hrgn, &region) || !brush) return FALSE;
  // The frame is the region less the region shrunk by w and h from every side.
  Region inner = region;
  // Keeps only what is also in the copies moved by -w, 0, w and -h, 0, h. A 10 by 10 square with w
  // = h = 2 keeps rows and columns 2 to 7, so the frame is 100 - 36 = 64 pixels. The step of at
  // least 1 ends the loop when w or h is 0.
  for (int dx = -w; dx <= w; dx += std::max(1, w)) {
    for (int dy = -h; dy <= h; dy += std::max(1, h)) {
      Region moved = region;
      moved.Offset(dx, dy);
      inner = Region::Combine(inner, moved, RGN_AND);
    }
  }
  Region frame = Region::Combine(region, inner, RGN_DIFF);
  return WithDc(hdc, [&](DeviceContext& dc) {
    const POINT origin = dc.ToSurface(0, 0);
    frame.Offset(origin.x, origin.y);
    Painter(dc).FillRegion(frame, *brush);
  });
}

BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn) {
  Region region;
  if (!ReadRegion(hrgn, &region)) return FALSE;
  return WithDc(hdc, [&](DeviceContext& dc) {
    const POINT origin = dc.ToSurface(0, 0);
    region.Offset(origin.x, origin.y);
    const int saved = dc.State().rop2;
    // R2_NOT inverts what is on the surface and takes no source colour, so the colour passed below
    // does not matter. The DC's own mode is put back afterwards, or later drawing would invert
    // too.
    dc.State().rop2 = R2_NOT;
    Painter(dc).FillSolid(region, 0xFF000000u);
    dc.State().rop2 = saved;
  });
}

WIN_EXTERN_C_END
