// Region objects and the window-region hooks of the window table.
#include <algorithm>
#include <vector>

#include "RegionObject.h"
#include "qw/WindowState.h"
#include "user/TopLevelEvents.h"

using namespace qw::gdi;

namespace qw::gdi {

bool ReadRegion(HRGN handle, Region* region) {
  const auto object = Lookup<RegionObject>(handle);
  if (!object) return false;
  *region = object->Get();
  return true;
}

}  // namespace qw::gdi

namespace {

HRGN NewRegion(Region region) { return static_cast<HRGN>(RegisterObject(std::make_shared<RegionObject>(std::move(region)))); }

bool RegionBounds(HRGN region, RECT* bounds) {
  Region value;
  if (!ReadRegion(region, &value)) return false;
  *bounds = value.Bounds();
  return true;
}

// A rounded or elliptic region leaves out the box's right column and bottom
// row, one more than a rectangle does: windows that clip themselves with one
// give it a pixel more and paint only what it keeps.
RECT ShapeBox(int x1, int y1, int x2, int y2) {
  const int left = std::min(x1, x2), top = std::min(y1, y2);
  return RECT{left, top, std::max(left, std::max(x1, x2) - 1), std::max(top, std::max(y1, y2) - 1)};
}

const bool g_resolverInstalled = [] {
  qw::SetRegionBoundsResolver(&RegionBounds);
  return true;
}();

}  // namespace

WIN_EXTERN_C_BEGIN

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) { return NewRegion(Region::FromRect(RECT{x1, y1, x2, y2})); }

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
  return lprect ? CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
  return NewRegion(Region::FromRoundRect(ShapeBox(x1, y1, x2, y2), w, h));
}

HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2) {
  return NewRegion(Region::FromEllipse(ShapeBox(x1, y1, x2, y2)));
}

HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprect) {
  return lprect ? CreateEllipticRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) {
  if (!pptl || cPoint < 0) return nullptr;
  return NewRegion(Region::FromPolygons({std::vector<POINT>(pptl, pptl + cPoint)}, iMode));
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  const auto destination = Lookup<RegionObject>(hrgnDst);
  Region a, b;
  if (!destination || !ReadRegion(hrgnSrc1, &a) || iMode < RGN_AND || iMode > RGN_COPY) return ERROR;
  if (iMode != RGN_COPY && !ReadRegion(hrgnSrc2, &b)) return ERROR;
  Region result = Region::Combine(a, b, iMode);
  const int complexity = result.Complexity();
  destination->Set(std::move(result));
  return complexity;
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
  Region region;
  return ReadRegion(hrgn, &region) && region.Contains(x, y) ? TRUE : FALSE;
}

BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect) {
  Region region;
  return lprect && ReadRegion(hrgn, &region) && region.Intersects(*lprect) ? TRUE : FALSE;
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
  Region region;
  if (!lprc || !ReadRegion(hrgn, &region)) return ERROR;
  *lprc = region.Bounds();
  return region.Complexity();
}

int WINAPI OffsetRgn(HRGN hrgn, int x, int y) {
  const auto object = Lookup<RegionObject>(hrgn);
  if (!object) return ERROR;
  Region region = object->Get();
  region.Offset(x, y);
  const int complexity = region.Complexity();
  object->Set(std::move(region));
  return complexity;
}

BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
  const auto object = Lookup<RegionObject>(hrgn);
  if (!object) return FALSE;
  object->Set(Region::FromRect(RECT{left, top, right, bottom}));
  return TRUE;
}

BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2) {
  Region a, b;
  return ReadRegion(hrgn1, &a) && ReadRegion(hrgn2, &b) && a == b ? TRUE : FALSE;
}

int WINAPI SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
  qw::WindowPaintState state;
  if (!qw::GetWindowPaintState(hWnd, &state)) return 0;
  if (state.region == hRgn) return 1;
  if (!qw::SetWindowRegionHandle(hWnd, hRgn)) return 0;
  // The window owns the region from now on.
  if (state.region) DeleteGdiObject(state.region);
  qw::user::NotifyTopLevel(hWnd, qw::TopLevelEvent::RegionChanged);
  if (bRedraw) InvalidateRect(hWnd, nullptr, TRUE);
  return 1;
}

int WINAPI GetWindowRgn(HWND hWnd, HRGN hRgn) {
  qw::WindowPaintState state;
  if (!qw::GetWindowPaintState(hWnd, &state) || !state.region) return ERROR;
  return CombineRgn(hRgn, state.region, nullptr, RGN_COPY);
}

WIN_EXTERN_C_END
