// Device contexts: creation, attributes, coordinates and clipping.
#include <cwchar>

#include "DeviceContext.h"
#include "PrinterJob.h"
#include "RegionObject.h"
#include "TextCodec.h"
#include "qw/BackBuffer.h"

using namespace qw::gdi;

namespace {

constexpr int kScreenDpi = 96;

template <class T, class Fn>
T WithDc(HDC hdc, T failure, Fn fn) {
  const auto dc = LookupDc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  return fn(*dc);
}

template <class T>
T Exchange(T& slot, T value) {
  const T previous = slot;
  slot = value;
  return previous;
}

BOOL SetOrigin(POINT& origin, int x, int y, LPPOINT previous) {
  if (previous) *previous = origin;
  origin = POINT{x, y};
  return TRUE;
}

// Applies `mode` of a clip rectangle given in logical coordinates.
int CombineClipRect(DeviceContext& dc, int left, int top, int right, int bottom, int mode) {
  const POINT a = dc.ToDevice(left, top), b = dc.ToDevice(right, bottom);
  const Region rect = Region::FromRect(RECT{a.x, a.y, b.x, b.y});
  const Region current = dc.State().clip.value_or(Region::FromRect(RECT{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27}));
  dc.State().clip = Region::Combine(current, rect, mode);
  return dc.State().clip->Complexity();
}

HDC RegisterDc(std::shared_ptr<DeviceContext> dc) { return static_cast<HDC>(RegisterObject(std::move(dc))); }

bool IsDisplayName(LPCWSTR name) { return name && (wcscasecmp(name, L"DISPLAY") == 0); }

int ScreenCaps(const DeviceContext& dc, int index) {
  int desktopWidth = 0, desktopHeight = 0;
  qw::GetVirtualDesktopSize(&desktopWidth, &desktopHeight);
  const bool screen = dc.Kind() != DcKind::Memory || !dc.Target();
  const int width = screen ? desktopWidth : dc.DeviceSize().cx;
  const int height = screen ? desktopHeight : dc.DeviceSize().cy;
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES:
    case DESKTOPHORZRES: return width;
    case VERTRES:
    case DESKTOPVERTRES: return height;
    case HORZSIZE: return width * 254 / (kScreenDpi * 10);
    case VERTSIZE: return height * 254 / (kScreenDpi * 10);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return kScreenDpi;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0800;
    default: return 0;
  }
}

}  // namespace

WIN_EXTERN_C_BEGIN

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (hdc && !LookupDc(hdc)) return nullptr;
  return RegisterDc(std::make_shared<DeviceContext>(DcKind::Memory));
}

HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const void*) {
  if (IsDisplayName(pwszDriver) || IsDisplayName(pwszDevice)) {
    return RegisterDc(std::make_shared<DeviceContext>(DcKind::Display));
  }
  auto dc = std::make_shared<DeviceContext>(DcKind::Printer);
  const HDC handle = RegisterDc(dc);
  PrinterJob::Attach(handle, *dc, pszPort ? WideToUtf8(pszPort) : std::string());
  return handle;
}

HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const void* pdm) {
  return CreateDCW(pszDriver, pszDevice, pszPort, pdm);
}

BOOL WINAPI DeleteDC(HDC hdc) {
  const auto dc = LookupDc(hdc);
  if (!dc || dc->Kind() == DcKind::Window) return FALSE;
  if (dc->Kind() == DcKind::Printer) PrinterJob::Detach(hdc);
  return qw::CloseHandleEntry(hdc) ? TRUE : FALSE;
}

int WINAPI SaveDC(HDC hdc) { return WithDc(hdc, 0, [](DeviceContext& dc) { return dc.Save(); }); }

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) { return dc.Restore(nSavedDC) ? TRUE : FALSE; });
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  return WithDc(hdc, 0, [&](DeviceContext& dc) {
    if (dc.Kind() == DcKind::Printer) return PrinterJob::Caps(index);
    return ScreenCaps(dc, index);
  });
}

int WINAPI SetMapMode(HDC hdc, int iMode) {
  return WithDc(hdc, 0, [&](DeviceContext& dc) {
    // Only MM_TEXT is served: every other mode keeps pixels as logical units.
    return Exchange(dc.State().mapMode, iMode == MM_TEXT ? MM_TEXT : dc.State().mapMode);
  });
}

int WINAPI GetMapMode(HDC hdc) { return WithDc(hdc, 0, [](DeviceContext& dc) { return dc.State().mapMode; }); }

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) { return SetOrigin(dc.State().windowOrg, x, y, lppt); });
}

BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    *lppoint = dc.State().windowOrg;
    return TRUE;
  });
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) { return SetOrigin(dc.State().viewportOrg, x, y, lppt); });
}

BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppoint) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    *lppoint = dc.State().viewportOrg;
    return TRUE;
  });
}

BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    const POINT origin = dc.State().viewportOrg;
    return SetOrigin(dc.State().viewportOrg, origin.x + x, origin.y + y, lppt);
  });
}

BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    const POINT origin = dc.State().windowOrg;
    return SetOrigin(dc.State().windowOrg, origin.x + x, origin.y + y, lppt);
  });
}

BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    for (int i = 0; i < c; ++i) lppt[i] = dc.ToDevice(lppt[i].x, lppt[i].y);
    return TRUE;
  });
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    for (int i = 0; i < c; ++i) lppt[i] = dc.ToLogical(lppt[i].x, lppt[i].y);
    return TRUE;
  });
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
  return WithDc(hdc, static_cast<int>(ERROR), [&](DeviceContext& dc) {
    Region clip = dc.EffectiveClip();
    clip.Offset(-dc.Offset().x, -dc.Offset().y);
    const RECT box = clip.Bounds();
    const POINT a = dc.ToLogical(box.left, box.top), b = dc.ToLogical(box.right, box.bottom);
    *lprect = clip.IsEmpty() ? RECT{0, 0, 0, 0} : RECT{a.x, a.y, b.x, b.y};
    return clip.Complexity();
  });
}

int WINAPI GetClipRgn(HDC hdc, HRGN hrgn) {
  return WithDc(hdc, -1, [&](DeviceContext& dc) {
    const auto region = Lookup<RegionObject>(hrgn);
    if (!region) return -1;
    if (!dc.State().clip) return 0;
    region->Set(*dc.State().clip);
    return 1;
  });
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, static_cast<int>(ERROR),
                [&](DeviceContext& dc) { return CombineClipRect(dc, left, top, right, bottom, RGN_AND); });
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, static_cast<int>(ERROR),
                [&](DeviceContext& dc) { return CombineClipRect(dc, left, top, right, bottom, RGN_DIFF); });
}

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
  return WithDc(hdc, static_cast<int>(ERROR), [&](DeviceContext& dc) {
    if (!hrgn) {
      if (mode != RGN_COPY) return static_cast<int>(ERROR);
      dc.State().clip.reset();
      return static_cast<int>(SIMPLEREGION);
    }
    Region region;
    if (!ReadRegion(hrgn, &region)) return static_cast<int>(ERROR);
    if (mode == RGN_COPY || !dc.State().clip) {
      dc.State().clip = region;
    } else {
      dc.State().clip = Region::Combine(*dc.State().clip, region, mode);
    }
    return dc.State().clip->Complexity();
  });
}

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

BOOL WINAPI PtVisible(HDC hdc, int x, int y) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    const POINT p = dc.ToSurface(x, y);
    return dc.EffectiveClip().Contains(p.x, p.y) ? TRUE : FALSE;
  });
}

BOOL WINAPI RectVisible(HDC hdc, const RECT* lprect) {
  return WithDc(hdc, FALSE,
                [&](DeviceContext& dc) { return dc.EffectiveClip().Intersects(dc.ToSurface(*lprect)) ? TRUE : FALSE; });
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return WithDc(hdc, CLR_INVALID, [&](DeviceContext& dc) { return Exchange(dc.State().bkColor, color & 0xFFFFFF); });
}
COLORREF WINAPI GetBkColor(HDC hdc) {
  return WithDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.State().bkColor; });
}
int WINAPI SetBkMode(HDC hdc, int mode) {
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return WithDc(hdc, 0, [&](DeviceContext& dc) { return Exchange(dc.State().bkMode, mode); });
}
int WINAPI GetBkMode(HDC hdc) { return WithDc(hdc, 0, [](DeviceContext& dc) { return dc.State().bkMode; }); }
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return WithDc(hdc, CLR_INVALID,
                [&](DeviceContext& dc) { return Exchange(dc.State().textColor, color & 0xFFFFFF); });
}
COLORREF WINAPI GetTextColor(HDC hdc) {
  return WithDc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.State().textColor; });
}
UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  return WithDc(hdc, static_cast<UINT>(GDI_ERROR), [&](DeviceContext& dc) { return Exchange(dc.State().textAlign, align); });
}
UINT WINAPI GetTextAlign(HDC hdc) {
  return WithDc(hdc, static_cast<UINT>(GDI_ERROR), [](DeviceContext& dc) { return dc.State().textAlign; });
}
int WINAPI SetROP2(HDC hdc, int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return WithDc(hdc, 0, [&](DeviceContext& dc) { return Exchange(dc.State().rop2, rop2); });
}
int WINAPI GetROP2(HDC hdc) { return WithDc(hdc, 0, [](DeviceContext& dc) { return dc.State().rop2; }); }
int WINAPI SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return WithDc(hdc, 0, [&](DeviceContext& dc) { return Exchange(dc.State().polyFillMode, mode); });
}
int WINAPI GetPolyFillMode(HDC hdc) { return WithDc(hdc, 0, [](DeviceContext& dc) { return dc.State().polyFillMode; }); }
int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithDc(hdc, 0, [&](DeviceContext& dc) { return Exchange(dc.State().stretchMode, mode); });
}
int WINAPI GetStretchBltMode(HDC hdc) { return WithDc(hdc, 0, [](DeviceContext& dc) { return dc.State().stretchMode; }); }
COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color) {
  return WithDc(hdc, CLR_INVALID,
                [&](DeviceContext& dc) { return Exchange(dc.State().dcBrushColor, color & 0xFFFFFF); });
}
COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color) {
  return WithDc(hdc, CLR_INVALID, [&](DeviceContext& dc) { return Exchange(dc.State().dcPenColor, color & 0xFFFFFF); });
}
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) { return SetOrigin(dc.State().brushOrg, x, y, lppt); });
}
BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](DeviceContext& dc) {
    *lppt = dc.State().position;
    return TRUE;
  });
}

WIN_EXTERN_C_END
