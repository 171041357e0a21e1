// BitBlt and its relatives, and DIB bits drawn straight onto a device.
#include <cstdlib>
#include <cstring>

#include "Bitmap.h"
#include "Blitter.h"

using namespace qw::gdi;

namespace {

std::optional<BlitSource> SourceOf(HDC hdcSrc, int x, int y, int w, int h) {
  const auto src = LookupDc(hdcSrc);
  if (!src || !src->Target()) return std::nullopt;
  const POINT a = src->ToSurface(x, y);
  return BlitSource{src->Target(), RECT{a.x, a.y, a.x + w, a.y + h}, src->State().bkColor};
}

BOOL Transfer(HDC hdcDest, const RECT& dst, std::optional<BlitSource> source, const BlitParams& params) {
  const auto dc = LookupDc(hdcDest);
  if (!dc) return FALSE;
  return Blitter(*dc).Run(dst, source, params) ? TRUE : FALSE;
}

// A throw-away bitmap holding caller's DIB rows.
// A 32-bit picture is read in place; other formats are decoded from a copy.
std::shared_ptr<Bitmap> BitmapFromDib(const void* bits, const BITMAPINFO* info) {
  if (auto view = Bitmap::ViewOfDib(info, bits)) return view;
  void* storage = nullptr;
  auto bitmap = Bitmap::CreateDibSection(info, &storage);
  if (!bitmap || !bits) return nullptr;
  DibCodec codec(info);
  std::memcpy(storage, bits, codec.ImageBytes());
  return bitmap;
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  BlitParams params;
  params.rop = rop & 0x00FFFFFF;
  std::optional<BlitSource> source;
  if (Blitter::UsesSource(params.rop)) {
    source = SourceOf(hdcSrc, x1, y1, cx, cy);
    if (!source) return FALSE;
  }
  return Transfer(hdc, RECT{x, y, x + cx, y + cy}, source, params);
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop) {
  BlitParams params;
  params.rop = rop & 0x00FFFFFF;
  std::optional<BlitSource> source;
  if (Blitter::UsesSource(params.rop)) {
    source = SourceOf(hdcSrc, xSrc, ySrc, wSrc, hSrc);
    if (!source || wSrc == 0 || hSrc == 0) return FALSE;
  }
  return Transfer(hdcDest, RECT{xDest, yDest, xDest + wDest, yDest + hDest}, source, params);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  BlitParams params;
  params.rop = rop & 0x00FFFFFF;
  if (Blitter::UsesSource(params.rop)) return FALSE;
  return Transfer(hdc, RECT{x, y, x + w, y + h}, std::nullopt, params);
}

BOOL WINAPI TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                           int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent) {
  if (wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0) return FALSE;
  const auto source = SourceOf(hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc);
  if (!source) return FALSE;
  BlitParams params;
  params.kind = BlitKind::Transparent;
  params.transparent = crTransparent;
  return Transfer(hdcDest, RECT{xoriginDest, yoriginDest, xoriginDest + wDest, yoriginDest + hDest}, source, params);
}

BOOL WINAPI AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                       int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
  if (wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0 || ftn.BlendOp != AC_SRC_OVER) return FALSE;
  const auto source = SourceOf(hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc);
  if (!source) return FALSE;
  BlitParams params;
  params.kind = BlitKind::Alpha;
  params.blend = ftn;
  return Transfer(hdcDest, RECT{xoriginDest, yoriginDest, xoriginDest + wDest, yoriginDest + hDest}, source, params);
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                         int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT,
                         DWORD rop) {
  if (!lpbmi || !DibCodec::IsSupported(lpbmi->bmiHeader)) return 0;
  const auto bitmap = BitmapFromDib(lpBits, lpbmi);
  if (!bitmap) return 0;
  // Source coordinates count from the picture's bottom-left for bottom-up DIBs.
  const int top = lpbmi->bmiHeader.biHeight > 0 ? bitmap->Height() - ySrc - SrcHeight : ySrc;
  BlitParams params;
  params.rop = rop & 0x00FFFFFF;
  const BlitSource source{bitmap.get(), RECT{xSrc, top, xSrc + SrcWidth, top + SrcHeight}, RGB(255, 255, 255)};
  if (!Transfer(hdc, RECT{xDest, yDest, xDest + DestWidth, yDest + DestHeight}, source, params)) return 0;
  return SrcHeight;
}

int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                             UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
  // Band-wise transfers (a start scan other than 0) are not used by the program.
  if (!lpbmi || StartScan != 0) return 0;
  const int width = static_cast<int>(w), height = static_cast<int>(h);
  return StretchDIBits(hdc, xDest, yDest, width, height, xSrc, ySrc, width, height, lpvBits, lpbmi, ColorUse,
                       SRCCOPY)
             ? static_cast<int>(cLines)
             : 0;
}

WIN_EXTERN_C_END
