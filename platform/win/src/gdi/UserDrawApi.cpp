// The user-interface drawing helpers: rectangles, focus, edges, frame
// controls, disabled states and icons.
#include <algorithm>

#include "Bitmap.h"
#include "Blitter.h"
#include "Icon.h"
#include "Painter.h"
#include "qw/GdiBitmap.h"

using namespace qw::gdi;

namespace {

// Fills a rectangle given in logical coordinates; one that is empty or inverted on the surface
// draws nothing. The DC's raster operation is replaced for this fill and then restored, so the
// helpers built on it do not depend on the caller's setting.
void FillWith(DeviceContext& dc, const RECT& logical, const Brush& brush, int rop2 = R2_COPYPEN) {
  const RECT box = dc.ToSurface(logical);
  if (box.right <= box.left || box.bottom <= box.top) return;
  const int saved = dc.State().rop2;
  dc.State().rop2 = rop2;
  Painter(dc).FillRegion(Region::FromRect(box), brush);
  dc.State().rop2 = saved;
}

void FillColor(DeviceContext& dc, const RECT& logical, COLORREF color) { FillWith(dc, logical, *Brush::Solid(color)); }

// Draws horizontal and vertical lines as thin fills; a slanted one draws nothing. The larger end
// is left out: from 2 to 6 fills pixels 2 to 5. When both ends are the same point, one pixel is
// filled.
void Line(DeviceContext& dc, int x1, int y1, int x2, int y2, COLORREF color) {
  if (x1 == x2 || y1 == y2) {
    FillColor(dc, RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + (x1 == x2), std::max(y1, y2) + (y1 == y2)},
              color);
  }
}

// One ring of an edge: top-left in one colour, bottom-right in the other.
void EdgeRing(DeviceContext& dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight, UINT flags) {
  if (flags & BF_TOP) FillColor(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
  if (flags & BF_LEFT) FillColor(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  // Bottom and right come last and so own the top-right and bottom-left corners, where the two
  // colours meet.
  if (flags & BF_BOTTOM) FillColor(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  if (flags & BF_RIGHT) FillColor(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// Moves in the sides that were drawn and leaves the others, so the next ring touches the last one
// without a gap along an open side.
void Shrink(RECT& r, UINT flags) {
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

// Works from the outside in: each ring shrinks the local rectangle, and what is left is the
// interior that BF_MIDDLE fills.
void DrawEdgeRings(DeviceContext& dc, RECT* rect, UINT edge, UINT flags) {
  RECT r = *rect;
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  const bool flat = flags & (BF_FLAT | BF_MONO);
  const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (outer) {
    if (flat) {
      EdgeRing(dc, r, flags & BF_MONO ? dark : shadow, flags & BF_MONO ? dark : shadow, flags);
    } else if (outer & BDR_RAISEDOUTER) {
      EdgeRing(dc, r, light, dark, flags);
    } else {
      EdgeRing(dc, r, shadow, highlight, flags);
    }
    Shrink(r, flags);
  }
  if (inner) {
    if (flat) {
      EdgeRing(dc, r, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE), flags);
    } else if (inner & BDR_RAISEDINNER) {
      EdgeRing(dc, r, highlight, shadow, flags);
    } else {
      EdgeRing(dc, r, dark, light, flags);
    }
    Shrink(r, flags);
  }
  if (flags & BF_MIDDLE) FillColor(dc, r, GetSysColor(flat ? COLOR_WINDOW : COLOR_BTNFACE));
  // The caller's rectangle changes only on request: EDGE_RAISED with BF_RECT has two rings and
  // turns 0, 0, 20, 20 into 2, 2, 18, 18.
  if (flags & BF_ADJUST) *rect = r;
}

void DrawCheckMark(DeviceContext& dc, const RECT& r, COLORREF color) {
  const int x = r.left + (r.right - r.left - 7) / 2, y = r.top + (r.bottom - r.top - 7) / 2;
  for (int i = 0; i < 7; ++i) {
    // Seven columns, each one pixel wide and three high, start 2, 3, 4, 5, 4, 3 and 2 rows below
    // y, so the lowest point is in the middle.
    const int dy = i < 3 ? i + 2 : 6 - i + 2;
    FillColor(dc, RECT{x + i, y + dy, x + i + 1, y + dy + 3}, color);
  }
}

void DrawArrow(DeviceContext& dc, const RECT& r, UINT direction, COLORREF color) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Each pass draws one line, from the tip to the base. Since Line leaves out its larger end, the
  // lengths are 1, 2, 4 and 6. Directions other than up, left and right fall to the default and
  // point down.
  for (int i = 0; i < 4; ++i) {
    switch (direction) {
      case DFCS_SCROLLUP: Line(dc, cx - i, cy - 2 + i, cx + i, cy - 2 + i, color); break;
      case DFCS_SCROLLLEFT: Line(dc, cx - 2 + i, cy - i, cx - 2 + i, cy + i, color); break;
      case DFCS_SCROLLRIGHT: Line(dc, cx + 1 - i, cy - i, cx + 1 - i, cy + i, color); break;
      default: Line(dc, cx - i, cy + 1 - i, cx + i, cy + 1 - i, color); break;
    }
  }
}

// The rectangle is a copy, so the adjusting done for the edges stays in here. A push button is
// finished after its edge and face; radio buttons and check boxes go on to a square glyph.
void DrawButtonControl(DeviceContext& dc, RECT r, UINT state) {
  const bool inactive = state & DFCS_INACTIVE;
  // A check box in its third state shows a shadow-coloured mark on the button face.
  const bool mixed = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
  const COLORREF mark = GetSysColor(inactive ? COLOR_GRAYTEXT : mixed ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
  if (state & DFCS_BUTTONPUSH) {
    // A checked push button looks the same as one held down.
    DrawEdgeRings(dc, &r, state & (DFCS_PUSHED | DFCS_CHECKED) ? EDGE_SUNKEN : EDGE_RAISED,
                  BF_RECT | BF_MIDDLE | BF_ADJUST | (state & DFCS_FLAT ? BF_FLAT : 0));
    return;
  }
  const int size = std::min(r.right - r.left, r.bottom - r.top);
  // The largest square that fits, at the left side and centred vertically: a rectangle 13 wide and
  // 21 high gives a box from row 4 to row 17.
  RECT box{r.left, r.top + (r.bottom - r.top - size) / 2, r.left + size, r.top + (r.bottom - r.top - size) / 2 + size};
  const COLORREF face = GetSysColor(mixed || (state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
    // Region and Painter work in surface coordinates, unlike FillColor, so the box is converted
    // once here and not again.
    const RECT device = dc.ToSurface(box);
    Painter painter(dc);
    painter.FillRegion(Region::FromEllipse(device), *Brush::Solid(GetSysColor(COLOR_BTNSHADOW)));
    const RECT inner{device.left + 1, device.top + 1, device.right - 1, device.bottom - 1};
    // The rim is what remains of the shadow-coloured disc around this one, which is a pixel
    // smaller on each side.
    painter.FillRegion(Region::FromEllipse(inner), *Brush::Solid(face));
    if (state & DFCS_CHECKED) {
      // A third of the size, but at least 2 pixels so that it stays visible; a size of 13 gives 4.
      const int dot = std::max(2, size / 3);
      const int cx = (device.left + device.right) / 2, cy = (device.top + device.bottom) / 2;
      painter.FillRegion(Region::FromEllipse(RECT{cx - dot / 2, cy - dot / 2, cx - dot / 2 + dot, cy - dot / 2 + dot}),
                         *Brush::Solid(mark));
    }
    return;
  }
  // The edge moves the box inwards, so the face and the mark below stay inside it.
  DrawEdgeRings(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (state & DFCS_FLAT ? BF_FLAT : 0));
  FillColor(dc, box, face);
  if (state & DFCS_CHECKED) DrawCheckMark(dc, box, mark);
}

// A window outline: a thick top edge over a one-pixel frame.
void DrawWindowGlyph(DeviceContext& dc, RECT box, COLORREF color) {
  FillColor(dc, RECT{box.left, box.top, box.right, box.top + 2}, color);
  FillColor(dc, RECT{box.left, box.top, box.left + 1, box.bottom}, color);
  FillColor(dc, RECT{box.right - 1, box.top, box.right, box.bottom}, color);
  FillColor(dc, RECT{box.left, box.bottom - 1, box.right, box.bottom}, color);
}

void DrawCaptionGlyph(DeviceContext& dc, UINT kind, int x, int y, int size, COLORREF color) {
  switch (kind) {
    case DFCS_CAPTIONCLOSE:
      for (int i = 0; i < size; ++i) {
        FillColor(dc, RECT{x + i, y + i, x + i + 2, y + i + 1}, color);
        // Mirrors the first stroke. At size 8, row 0 fills columns 0 and 1 and columns 6 and 7;
        // the strokes then cross in the middle.
        FillColor(dc, RECT{x + size - 2 - i, y + i, x + size - i, y + i + 1}, color);
      }
      break;
    case DFCS_CAPTIONMIN: FillColor(dc, RECT{x + 1, y + size - 2, x + size - 2, y + size}, color); break;
    case DFCS_CAPTIONMAX: DrawWindowGlyph(dc, RECT{x, y, x + size, y + size}, color); break;
    case DFCS_CAPTIONRESTORE: {
      // Two windows of two thirds the size overlap: at size 9 each is 6 wide, one at the top right
      // and one at the bottom left.
      const int inner = size * 2 / 3;
      DrawWindowGlyph(dc, RECT{x + size - inner, y, x + size, y + inner}, color);
      // The front window's area is cleared first, or the outline of the one behind would show
      // through it.
      FillColor(dc, RECT{x, y + size - inner, x + inner, y + size}, GetSysColor(COLOR_BTNFACE));
      DrawWindowGlyph(dc, RECT{x, y + size - inner, x + inner, y + size}, color);
      break;
    }
    default: break;
  }
}

void DrawCaptionControl(DeviceContext& dc, RECT r, UINT state) {
  DrawEdgeRings(dc, &r, state & DFCS_PUSHED ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  const COLORREF color = GetSysColor(state & DFCS_INACTIVE ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  // Leaves 4 pixels of room in total beside the edge; a button too small for a readable glyph
  // keeps just its frame.
  const int size = std::min(r.right - r.left, r.bottom - r.top) - 4;
  if (size <= 2) return;
  const int x = r.left + (r.right - r.left - size) / 2, y = r.top + (r.bottom - r.top - size) / 2;
  // The low byte selects the glyph; flags such as DFCS_PUSHED and DFCS_INACTIVE lie above it.
  DrawCaptionGlyph(dc, state & 0xFF, x, y, size, color);
}

bool DrawIconPixels(DeviceContext& dc, const Icon& icon, int x, int y, int width, int height) {
  const auto bitmap = Bitmap::CreateDevice(icon.Width(), icon.Height(), 32);
  {
    // The inner block ends this access before the blit below uses the bitmap as its source.
    SurfaceAccess access(bitmap.get());
    for (int row = 0; row < icon.Height(); ++row) {
      for (int column = 0; column < icon.Width(); ++column) {
        const uint32_t pixel = icon.Argb()[static_cast<size_t>(row) * icon.Width() + column];
        const uint32_t alpha = pixel >> 24;
        // Alpha blending expects colours already multiplied by alpha, while the icon's are not.
        // Adding 127 rounds to nearest: channel 200 at alpha 128 gives 100.
        const auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
        bitmap->Row(row)[column] = (alpha << 24) | (scale((pixel >> 16) & 0xFF) << 16) |
                                   (scale((pixel >> 8) & 0xFF) << 8) | scale(pixel & 0xFF);
      }
    }
  }
  BlitParams params;
  params.kind = BlitKind::Alpha;
  // The constant alpha of 255 changes nothing, so each pixel's own alpha decides.
  params.blend = BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BlitSource source{bitmap.get(), RECT{0, 0, icon.Width(), icon.Height()}, RGB(255, 255, 255)};
  return Blitter(dc).Run(RECT{x, y, x + width, y + height}, source, params);
}

// The embossed look of disabled content: a highlight copy offset by one
// pixel under a shadow copy, both taken from the content's shape.
void DrawEmbossed(DeviceContext& dc, int x, int y, int cx, int cy, const std::vector<bool>& shape) {
  const COLORREF colors[2] = {GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)};
  // The highlight pass comes first, one pixel down and to the right, so that the shadow pass
  // covers it where the two overlap.
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? 1 : 0;
    const POINT origin = dc.ToSurface(x + offset, y + offset);
    Painter painter(dc);
    Mask mask(painter.MaskBox(RECT{origin.x, origin.y, origin.x + cx, origin.y + cy}));
    for (int row = 0; row < cy; ++row) {
      for (int column = 0; column < cx; ++column) {
        // The shape holds cx * cy entries, row by row, and the mask takes surface coordinates,
        // hence the added origin.
        if (shape[static_cast<size_t>(row) * cx + column]) mask.Set(origin.x + column, origin.y + row, 1);
      }
    }
    const uint32_t pixel = ToPixel(colors[pass]);
    painter.Paint(mask, PixelSource::Flat(pixel));
  }
}

// What a DrawState source covers: pixels darker than mid-grey or opaque icon pixels.
// Text is laid out in `font`, the font of the DC drawn into.
std::vector<bool> ShapeOf(UINT type, LPARAM data, WPARAM wData, int cx, int cy, HFONT font) {
  std::vector<bool> shape(static_cast<size_t>(cx) * cy, false);
  if (type == DST_ICON) {
    qw::IconPixels icon;
    if (!qw::ReadIconArgb(reinterpret_cast<HICON>(data), &icon)) return shape;
    // The icon is not scaled: pixels beyond cx and cy are cut off, and entries beyond the icon
    // stay false.
    for (int y = 0; y < std::min(cy, icon.height); ++y) {
      for (int x = 0; x < std::min(cx, icon.width); ++x) {
        shape[static_cast<size_t>(y) * cx + x] = (icon.argb[static_cast<size_t>(y) * icon.width + x] >> 24) >= 128;
      }
    }
    return shape;
  }
  // Bitmaps and text are first drawn on a white bitmap of the wanted size; the shape is then read
  // from its dark pixels.
  auto bitmap = Bitmap::CreateDevice(cx, cy, 32);
  auto memory = std::make_shared<DeviceContext>(DcKind::Memory);
  // The drawing functions used below take handles, so the DC and the bitmap are registered and
  // must both be deleted at the end.
  const HDC hdc = static_cast<HDC>(RegisterObject(memory));
  const HBITMAP hbm = static_cast<HBITMAP>(RegisterObject(bitmap));
  SelectObject(hdc, hbm);
  RECT all{0, 0, cx, cy};
  FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (type == DST_BITMAP) {
    const HDC source = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(source, reinterpret_cast<HBITMAP>(data));
    BitBlt(hdc, 0, 0, cx, cy, source, 0, 0, SRCCOPY);
    // The caller's bitmap is taken out again before the DC goes, so that it is free for other use.
    SelectObject(source, old);
    DeleteDC(source);
  } else {
    SetBkMode(hdc, TRANSPARENT);
    if (font) SelectObject(hdc, font);
    const auto* text = reinterpret_cast<LPCWSTR>(data);
    // A length of 0 means that the text ends at its null character.
    DrawTextW(hdc, text, wData ? static_cast<int>(wData) : -1, &all,
              DT_SINGLELINE | DT_NOCLIP | (type == DST_PREFIXTEXT ? 0 : DT_NOPREFIX));
  }
  {
    // Opened after the drawing is done, because DrawTextW locks this same surface itself.
    SurfaceAccess access(bitmap.get());
    for (int y = 0; y < cy; ++y) {
      for (int x = 0; x < cx; ++x) {
        const uint32_t p = bitmap->Row(y)[x];
        // 384 is three times 128, so a pixel counts when its average channel is below 128: a sum
        // of 380 is in, and mid-grey at exactly 384 is out.
        shape[static_cast<size_t>(y) * cx + x] = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 384;
      }
    }
  }
  // The DC goes first, as the bitmap is still selected into it.
  DeleteDC(hdc);
  DeleteObject(hbm);
  return shape;
}

// Finds the source's own size for a DrawStateW call that gives none. An unreadable icon or bitmap
// yields 0 by 0, which makes that call fail.
SIZE StateSize(HDC hdc, UINT type, LPARAM data, WPARAM wData) {
  if (type == DST_ICON) {
    qw::IconPixels icon;
    if (qw::ReadIconArgb(reinterpret_cast<HICON>(data), &icon)) return SIZE{icon.width, icon.height};
  } else if (type == DST_BITMAP) {
    BITMAP info{};
    if (GetObjectW(reinterpret_cast<HBITMAP>(data), sizeof(info), &info)) return SIZE{info.bmWidth, info.bmHeight};
  } else {
    // Measuring starts at 0, 0, so the right and bottom sides are the width and height.
    RECT r{0, 0, 0, 0};
    DrawTextW(hdc, reinterpret_cast<LPCWSTR>(data), wData ? static_cast<int>(wData) : -1, &r,
              DT_SINGLELINE | DT_CALCRECT | (type == DST_PREFIXTEXT ? 0 : DT_NOPREFIX));
    return SIZE{r.right, r.bottom};
  }
  return SIZE{0, 0};
}

}  // namespace

WIN_EXTERN_C_BEGIN

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  const auto dc = LookupDc(hDC);
  // A brush may be given as a system colour index plus one.
  const auto value = reinterpret_cast<uintptr_t>(hbr);
  // Values 1 to 31 are too small to be meant as handles: COLOR_WINDOW + 1 is 6 and gives the brush
  // of index 5.
  const HBRUSH brushHandle = value > 0 && value <= COLOR_MENUBAR + 1 ? GetSysColorBrush(static_cast<int>(value - 1)) : hbr;
  const auto brush = Lookup<Brush>(brushHandle);
  if (!dc || !lprc || !brush) return 0;
  FillWith(*dc, *lprc, *brush);
  return 1;
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  const auto dc = LookupDc(hDC);
  const auto brush = Lookup<Brush>(hbr);
  if (!dc || !lprc || !brush) return 0;
  const RECT r = *lprc;
  // An empty rectangle counts as drawn. It must stop here, since the strips below could otherwise
  // have an area of their own.
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  FillWith(*dc, RECT{r.left, r.top, r.right, r.top + 1}, *brush);
  FillWith(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *brush);
  FillWith(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, *brush);
  FillWith(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, *brush);
  return 1;
}

BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc) {
  const auto dc = LookupDc(hDC);
  if (!dc || !lprc) return FALSE;
  // R2_NOT inverts what is there and ignores the brush, so its colour does not matter. A second
  // call restores the pixels.
  FillWith(*dc, *lprc, *Brush::Solid(0), R2_NOT);
  return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc) {
  const auto dc = LookupDc(hDC);
  if (!dc || !lprc) return FALSE;
  const RECT box = dc->ToSurface(*lprc);
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
  Painter painter(*dc);
  // All four sides go into one mask that is painted once. A corner set by two sides is then
  // inverted once, and drawing the same rectangle again removes it.
  Mask mask(painter.MaskBox(box));
  // Every other pixel of the outline, counted from the top-left corner.
  for (int x = box.left; x < box.right; ++x) {
    if ((x - box.left) % 2 == 0) {
      mask.Set(x, box.top, 1);
      mask.Set(x, box.bottom - 1, 1);
    }
  }
  for (int y = box.top; y < box.bottom; ++y) {
    if ((y - box.top) % 2 == 0) {
      // For a box 5 by 5 the left side gets rows 0, 2 and 4, which meet the dots of the top and
      // bottom rows.
      mask.Set(box.left, y, 1);
      mask.Set(box.right - 1, y, 1);
    }
  }
  const int saved = dc->State().rop2;
  dc->State().rop2 = R2_XORPEN;
  painter.Paint(mask, PixelSource::Flat(0xFFFFFFFFu));
  dc->State().rop2 = saved;
  return TRUE;
}

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
  const auto dc = LookupDc(hdc);
  if (!dc || !qrc) return FALSE;
  // The caller's own rectangle is passed on, so BF_ADJUST can update it.
  DrawEdgeRings(*dc, qrc, edge, grfFlags);
  return TRUE;
}

BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
  const auto dc = LookupDc(hdc);
  if (!dc || !lprc) return FALSE;
  switch (uType) {
    case DFC_BUTTON: DrawButtonControl(*dc, *lprc, uState); return TRUE;
    case DFC_CAPTION: DrawCaptionControl(*dc, *lprc, uState); return TRUE;
    case DFC_SCROLL: {
      // A copy, because BF_ADJUST shrinks it to the area for the arrow and the caller's rectangle
      // must stay as it was.
      RECT r = *lprc;
      DrawEdgeRings(*dc, &r, uState & DFCS_PUSHED ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
      DrawArrow(*dc, r, uState & 0xFF, GetSysColor(uState & DFCS_INACTIVE ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
      return TRUE;
    }
    default: return FALSE;
  }
}

BOOL WINAPI DrawStateW(HDC hdc, HBRUSH, DRAWSTATEPROC qfnCallBack, LPARAM lData, WPARAM wData, int x, int y, int cx,
                       int cy, UINT uFlags) {
  const auto dc = LookupDc(hdc);
  if (!dc) return FALSE;
  const UINT type = uFlags & 0x000F;
  // A complex source is drawn by the callback alone and gets cx and cy as given, before any
  // measuring.
  if (type == DST_COMPLEX) return qfnCallBack ? qfnCallBack(hdc, lData, wData, cx, cy) : FALSE;
  if (cx <= 0 || cy <= 0) {
    const SIZE size = StateSize(hdc, type, lData, wData);
    // Just the missing dimension is filled in, so a caller can fix one and have the other
    // measured.
    if (cx <= 0) cx = size.cx;
    if (cy <= 0) cy = size.cy;
  }
  if (cx <= 0 || cy <= 0) return FALSE;
  if (uFlags & DSS_DISABLED) {
    // The shape is drawn in a separate DC, which would otherwise lay the text out in its own font.
    const auto font = static_cast<HFONT>(GetCurrentObject(hdc, OBJ_FONT));
    DrawEmbossed(*dc, x, y, cx, cy, ShapeOf(type, lData, wData, cx, cy, font));
    return TRUE;
  }
  switch (type) {
    case DST_ICON: return DrawIconEx(hdc, x, y, reinterpret_cast<HICON>(lData), cx, cy, 0, nullptr, DI_NORMAL);
    case DST_BITMAP: {
      const HDC source = CreateCompatibleDC(hdc);
      const HGDIOBJ old = SelectObject(source, reinterpret_cast<HBITMAP>(lData));
      // The result is kept while the bitmap is deselected and the temporary DC deleted, so the
      // cleanup runs after a failed copy too.
      const BOOL ok = BitBlt(hdc, x, y, cx, cy, source, 0, 0, SRCCOPY);
      SelectObject(source, old);
      DeleteDC(source);
      return ok;
    }
    default: {
      RECT r{x, y, x + cx, y + cy};
      DrawTextW(hdc, reinterpret_cast<LPCWSTR>(lData), wData ? static_cast<int>(wData) : -1, &r,
                DT_SINGLELINE | (type == DST_PREFIXTEXT ? 0 : DT_NOPREFIX));
      return TRUE;
    }
  }
}

BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT) {
  const auto dc = LookupDc(hdc);
  const auto icon = Lookup<Icon>(hIcon);
  if (!dc || !icon) return FALSE;
  // A size of 0 or less means the icon's own, which is what DrawIcon relies on.
  const int width = cxWidth > 0 ? cxWidth : icon->Width();
  const int height = cyWidth > 0 ? cyWidth : icon->Height();
  return DrawIconPixels(*dc, *icon, xLeft, yTop, width, height) ? TRUE : FALSE;
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) { return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL); }

HICON WINAPI CreateIconIndirect(PICONINFO piconinfo) {
  if (!piconinfo) return nullptr;
  int width = 0, height = 0;
  std::vector<uint32_t> color, mask;
  const bool hasColor = piconinfo->hbmColor && qw::ReadBitmapArgb(piconinfo->hbmColor, &width, &height, &color);
  int maskWidth = 0, maskHeight = 0;
  if (!qw::ReadBitmapArgb(piconinfo->hbmMask, &maskWidth, &maskHeight, &mask)) return nullptr;
  // Without a colour bitmap the mask holds two images, one above the other: the transparency in
  // the top half and the picture in the bottom half. A 32 by 64 mask makes a 32 by 32 icon whose
  // picture starts at entry 1024.
  if (!hasColor) {
    width = maskWidth;
    height = maskHeight / 2;
    color.assign(mask.begin() + static_cast<ptrdiff_t>(width) * height, mask.end());
  }
  // Where the mask is white the icon is transparent, unless the colour bitmap has alpha.
  bool colorHasAlpha = false;
  // A single pixel that is not fully opaque is enough to count as alpha, and the mask is then left
  // unused.
  for (uint32_t pixel : color) colorHasAlpha = colorHasAlpha || (pixel >> 24) != 0xFF;
  for (int i = 0; i < width * height; ++i) {
    // Pixels past the end of a smaller mask count as not transparent. For a double mask the index
    // stays in the top half.
    const bool transparent = i < static_cast<int>(mask.size()) && (mask[i] & 0xFFFFFF) == 0xFFFFFF;
    if (!colorHasAlpha && transparent) color[i] = 0;
  }
  const bool cursor = !piconinfo->fIcon;
  return qw::CreateIconFromArgb(width, height, color.data(), cursor, static_cast<int>(piconinfo->xHotspot),
                                static_cast<int>(piconinfo->yHotspot));
}

BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
  const auto icon = Lookup<Icon>(hIcon);
  if (!icon || !piconinfo) return FALSE;
  std::vector<uint32_t> mask(icon->Argb().size());
  // The same rule as in CreateIconIndirect, the other way round: white where alpha is 0, black for
  // any other alpha.
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = (icon->Argb()[i] >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
  piconinfo->fIcon = icon->IsCursor() ? FALSE : TRUE;
  // An icon has no hot spot of its own and reports its centre: 16, 16 for 32 by 32.
  piconinfo->xHotspot = static_cast<DWORD>(icon->IsCursor() ? icon->HotX() : icon->Width() / 2);
  piconinfo->yHotspot = static_cast<DWORD>(icon->IsCursor() ? icon->HotY() : icon->Height() / 2);
  // Both bitmaps are new objects that the caller has to delete.
  piconinfo->hbmColor = qw::CreateBitmapFromArgb(icon->Width(), icon->Height(), icon->Argb().data(), 32);
  piconinfo->hbmMask = qw::CreateBitmapFromArgb(icon->Width(), icon->Height(), mask.data(), 1);
  return TRUE;
}

HICON WINAPI CopyIcon(HICON hIcon) {
  const auto icon = Lookup<Icon>(hIcon);
  if (!icon) return nullptr;
  // Builds a second icon with its own handle, so the copy and the original are destroyed
  // separately.
  return qw::CreateIconFromArgb(icon->Width(), icon->Height(), icon->Argb().data(), icon->IsCursor(), icon->HotX(),
                                icon->HotY());
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
  // The lookup comes first so that a handle of another kind is refused and not closed.
  return Lookup<Icon>(hIcon) && qw::CloseHandleEntry(hIcon) ? TRUE : FALSE;
}

// Cursors are Icon objects as well, told apart by IsCursor, so one function can destroy both.
BOOL WINAPI DestroyCursor(HCURSOR hCursor) { return DestroyIcon(hCursor); }

WIN_EXTERN_C_END
