// GetRegionData: a region as the rectangles of its bands.
#include <cstring>
#include <vector>

#include "RegionObject.h"

WIN_EXTERN_C_BEGIN

DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
  qw::gdi::Region region;
  if (!qw::gdi::ReadRegion(hrgn, &region)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const std::vector<RECT> rects = region.Rects();
  const DWORD rectBytes = static_cast<DWORD>(rects.size() * sizeof(RECT));
  const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER)) + rectBytes;
  if (!lpRgnData) return needed;
  if (nCount < needed) return 0;
  lpRgnData->rdh.dwSize = sizeof(RGNDATAHEADER);
  lpRgnData->rdh.iType = RDH_RECTANGLES;
  lpRgnData->rdh.nCount = static_cast<DWORD>(rects.size());
  lpRgnData->rdh.nRgnSize = rectBytes;
  lpRgnData->rdh.rcBound = region.IsEmpty() ? RECT{0, 0, 0, 0} : region.Bounds();
  if (!rects.empty()) std::memcpy(lpRgnData->Buffer, rects.data(), rectBytes);
  return nCount;
}

WIN_EXTERN_C_END
