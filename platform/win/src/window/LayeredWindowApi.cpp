// UpdateLayeredWindow: a layered window whose picture the caller supplies
// whole. With ULW_ALPHA the source's premultiplied ARGB goes into the
// window's back buffer with its alpha, so the presenter and screenshots blend
// every pixel over what lies below.
#include <windows.h>

#include <mutex>

#include "gdi/BackBufferTable.h"
#include "gdi/DeviceContext.h"
#include "qw/WaitCore.h"
#include "user/TopLevelEvents.h"
#include "user/WindowTable.h"

using namespace qw;

namespace {

uint32_t Scale(uint32_t pixel, unsigned factor) {
  uint32_t scaled = 0;
  for (const int shift : {0, 8, 16, 24}) scaled |= (((pixel >> shift) & 0xFF) * factor + 127) / 255 << shift;
  return scaled;
}

// Copies `size` pixels from the source DC at `from` into the buffer. Without
// ULW_ALPHA the pixels are opaque; with it, alpha and colours are scaled by
// the blend's constant alpha.
bool CopyPixels(HWND hwnd, HDC source, POINT from, SIZE size, const BLENDFUNCTION* blend, bool perPixel) {
  const auto dc = gdi::LookupDc(source);
  if (!dc || !dc->Target()) return false;
  const auto buffer = gdi::BackBufferTable::Instance().Ensure(hwnd, size.cx, size.cy);
  gdi::Surface* src = dc->Target();
  const POINT origin = dc->ToSurface(from.x, from.y);
  const unsigned constant = blend ? blend->SourceConstantAlpha : 255;
  {
    gdi::SurfaceAccess access(buffer.get(), src);
    for (int y = 0; y < size.cy; ++y) {
      uint32_t* out = buffer->Row(y);
      const int sy = origin.y + y;
      for (int x = 0; x < size.cx; ++x) {
        const int sx = origin.x + x;
        const bool inside = sx >= 0 && sy >= 0 && sx < src->Width() && sy < src->Height();
        const uint32_t pixel = inside ? src->Row(sy)[sx] : 0;
        out[x] = perPixel ? Scale(pixel, constant) : (pixel | 0xFF000000u);
      }
    }
  }
  gdi::NotifyBackBufferChanged(hwnd, RECT{0, 0, size.cx, size.cy});
  return true;
}

bool MarkPerPixel(HWND hwnd, bool perPixel) {
  std::lock_guard lock(WaitMutex());
  user::Window* window = user::WindowTable::Instance().Find(hwnd);
  if (!window || !(window->exStyle & WS_EX_LAYERED)) return false;
  window->perPixelAlpha = perPixel;
  if (perPixel) window->layeredFlags = 0;
  return true;
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI UpdateLayeredWindow(HWND hWnd, HDC, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc,
                                COLORREF crKey, BLENDFUNCTION* pblend, DWORD dwFlags) {
  const bool perPixel = (dwFlags & ULW_ALPHA) && pblend && (pblend->AlphaFormat & AC_SRC_ALPHA);
  if (!MarkPerPixel(hWnd, perPixel)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT rect{};
  GetWindowRect(hWnd, &rect);
  const POINT position = pptDst ? *pptDst : POINT{rect.left, rect.top};
  const SIZE size = psize ? *psize : SIZE{rect.right - rect.left, rect.bottom - rect.top};
  if (size.cx <= 0 || size.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetWindowPos(hWnd, nullptr, position.x, position.y, size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (!perPixel && (dwFlags & (ULW_COLORKEY | ULW_ALPHA))) {
    const DWORD flags = ((dwFlags & ULW_COLORKEY) ? LWA_COLORKEY : 0u) | ((dwFlags & ULW_ALPHA) ? LWA_ALPHA : 0u);
    SetLayeredWindowAttributes(hWnd, crKey, pblend ? pblend->SourceConstantAlpha : 255, flags);
  }
  if (hdcSrc && !CopyPixels(hWnd, hdcSrc, pptSrc ? *pptSrc : POINT{0, 0}, size, pblend, perPixel)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  user::NotifyTopLevel(hWnd, TopLevelEvent::LayerChanged);
  return TRUE;
}

WIN_EXTERN_C_END
