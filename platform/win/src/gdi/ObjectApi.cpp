// Object creation, selection, inspection and deletion.
#include <cstring>

#include "Bitmap.h"
#include "Brush.h"
#include "DeviceContext.h"
#include "Font.h"
#include "Pen.h"
#include "RegionObject.h"
#include "StockObjects.h"

using namespace qw::gdi;

namespace {

// A null `out` asks for the size needed. A buffer even one byte short gets nothing and returns 0,
// while a larger one is filled only up to `size`.
int CopyOut(const void* data, int size, int capacity, void* out) {
  if (!out) return size;
  if (capacity < size) return 0;
  std::memcpy(out, data, size);
  return size;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HGDIOBJ WINAPI GetStockObject(int i) { return StockObject(i); }

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  const auto dc = LookupDc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A null result from Select is treated as failure, so the last error is set here for the caller.
  const HGDIOBJ previous = dc->Select(h);
  if (!previous) SetLastError(ERROR_INVALID_HANDLE);
  return previous;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  const auto dc = LookupDc(hdc);
  // An unknown DC gives null without touching the last error, unlike SelectObject.
  return dc ? dc->Current(type) : nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  const auto object = LookupObject(ho);
  // Device contexts can be found through the same lookup, so they are turned away here before the
  // general deletion.
  if (!object || object->Type() == OBJ_DC || object->Type() == OBJ_MEMDC) return FALSE;
  return DeleteGdiObject(ho) ? TRUE : FALSE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  const auto object = LookupObject(h);
  return object ? object->Type() : 0;
}

int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
  const auto object = LookupObject(h);
  if (!object) return 0;
  // The static casts below trust the type tag, so a class must not pass another class's OBJ_ value
  // to the GdiObject constructor.
  switch (object->Type()) {
    case OBJ_PEN: {
      const LOGPEN pen = std::static_pointer_cast<Pen>(object)->Log();
      return CopyOut(&pen, sizeof(pen), c, pv);
    }
    case OBJ_BRUSH: {
      const LOGBRUSH brush = std::static_pointer_cast<Brush>(object)->Log();
      return CopyOut(&brush, sizeof(brush), c, pv);
    }
    case OBJ_FONT: {
      const LOGFONTW font = std::static_pointer_cast<Font>(object)->Log();
      return CopyOut(&font, sizeof(font), c, pv);
    }
    case OBJ_BITMAP: {
      const auto bitmap = std::static_pointer_cast<Bitmap>(object);
      // The full DIBSECTION is given only when `c` has room for it. A smaller `c`, including a
      // size query with `c` 0, is answered with the plain BITMAP.
      if (bitmap->IsDibSection() && c >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION section;
        bitmap->FillDibSection(&section);
        return CopyOut(&section, sizeof(section), c, pv);
      }
      BITMAP info;
      bitmap->FillBitmapInfo(&info);
      return CopyOut(&info, sizeof(info), c, pv);
    }
    default: return 0;
  }
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  // A negative width becomes 0, and the mask drops the colour's high byte, so 0x02FF0000 is stored
  // as 0x00FF0000.
  const LOGPEN pen{static_cast<UINT>(iStyle), POINT{cWidth < 0 ? 0 : cWidth, 0}, color & 0xFFFFFF};
  return static_cast<HPEN>(RegisterObject(std::make_shared<Pen>(pen)));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen) {
  // Going through CreatePen applies the same width and colour clean-up.
  return plpen ? CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor) : nullptr;
}

HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD, const DWORD*) {
  if (!plbrush) return nullptr;
  // The mask keeps only the line style and drops the type, cap and join bits: PS_GEOMETRIC |
  // PS_DASH becomes PS_DASH. A null brush makes an invisible pen whatever the style says.
  const int style = plbrush->lbStyle == BS_NULL ? PS_NULL : static_cast<int>(iPenStyle & PS_STYLE_MASK);
  return CreatePen(style, static_cast<int>(cWidth), plbrush->lbColor);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) { return static_cast<HBRUSH>(RegisterObject(Brush::Solid(color))); }

HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
  // The hatch styles are consecutive values, so a range check covers them.
  if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) return nullptr;
  return static_cast<HBRUSH>(RegisterObject(Brush::Hatch(iHatch, color)));
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
  const auto bitmap = Lookup<Bitmap>(hbm);
  if (!bitmap) return nullptr;
  // The brush gets its own copy of the pixels, so it does not depend on the bitmap's surface
  // afterwards.
  std::vector<uint32_t> pixels;
  {
    SurfaceAccess access(bitmap.get());
    for (int y = 0; y < bitmap->Height(); ++y) {
      const uint32_t* row = bitmap->Row(y);
      pixels.insert(pixels.end(), row, row + bitmap->Width());
    }
  }
  return static_cast<HBRUSH>(
      RegisterObject(Brush::Pattern(bitmap->Width(), bitmap->Height(), std::move(pixels), bitmap->IsMono())));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
  if (!plbrush) return nullptr;
  // The meaning of lbHatch depends on the style: a hatch index for BS_HATCHED, a bitmap handle for
  // BS_PATTERN, and unused for the solid and null styles.
  switch (plbrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(RegisterObject(Brush::Hollow()));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(plbrush->lbHatch), plbrush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
    default: return nullptr;
  }
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  if (!lplf) return nullptr;
  LOGFONTW font = *lplf;
  // A name that fills the array is cut to leave room for the terminator; this is done on a copy
  // because the caller's structure is const.
  font.lfFaceName[LF_FACESIZE - 1] = L'\0';
  return static_cast<HFONT>(RegisterObject(std::make_shared<Font>(font)));
}

HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                         DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
  LOGFONTW font{};
  font.lfHeight = cHeight;
  font.lfWidth = cWidth;
  font.lfEscapement = cEscapement;
  font.lfOrientation = cOrientation;
  font.lfWeight = cWeight;
  // Comparing with zero before narrowing matters: a flag of 0x100 cast straight to BYTE would
  // become 0.
  font.lfItalic = static_cast<BYTE>(bItalic != 0);
  font.lfUnderline = static_cast<BYTE>(bUnderline != 0);
  font.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
  font.lfCharSet = static_cast<BYTE>(iCharSet);
  font.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  font.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  font.lfQuality = static_cast<BYTE>(iQuality);
  font.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  // The structure starts zeroed and the last element is never written, so the name stays
  // terminated. A null name leaves it empty, which Font::CreateDescription turns into Tahoma.
  if (pszFaceName) std::wcsncpy(font.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

WIN_EXTERN_C_END
