// The image-list calls over the list objects in the handle table.
#include <algorithm>
#include <climits>

#include "ImageList.h"
#include "qw/GdiBitmap.h"
#include "win/images.h"

using qw::imagelist::ArgbImage;
using qw::imagelist::ImageList;
using qw::imagelist::RenderOptions;

namespace {

std::shared_ptr<ImageList> Find(HIMAGELIST himl) { return qw::LookupHandleAs<ImageList>(himl); }

HIMAGELIST Register(std::shared_ptr<ImageList> list) {
  return reinterpret_cast<HIMAGELIST>(qw::RegisterHandle(std::move(list)));
}

COLORREF ResolveBlendColor(COLORREF rgbFg) { return rgbFg == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg; }

int DrawnExtent(int requested, int imageExtent, bool scale) {
  if (requested <= 0) return imageExtent;
  return scale ? requested : std::min(requested, imageExtent);
}

bool BlitWithAlpha(HDC target, int x, int y, const ArgbImage& image) {
  const HBITMAP bitmap = image.ToBitmap(32);
  const HDC source = CreateCompatibleDC(target);
  if (!bitmap || !source) {
    if (bitmap) DeleteObject(bitmap);
    if (source) DeleteDC(source);
    return false;
  }
  const HGDIOBJ previous = SelectObject(source, bitmap);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL drawn = AlphaBlend(target, x, y, image.Width(), image.Height(), source, 0, 0, image.Width(),
                                image.Height(), blend);
  SelectObject(source, previous);
  DeleteDC(source);
  DeleteObject(bitmap);
  return drawn;
}

bool ReadIcon(HICON icon, ArgbImage* out) {
  qw::IconPixels pixels;
  if (!qw::ReadIconArgb(icon, &pixels)) return false;
  *out = ArgbImage(pixels.width, pixels.height, std::move(pixels.argb));
  return true;
}

COLORREF MaskColorOf(const ArgbImage& image, COLORREF crMask) {
  return crMask == CLR_DEFAULT ? qw::imagelist::ColorrefFromArgb(image.At(0, 0)) : crMask;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  return Register(std::make_shared<ImageList>(cx, cy, flags, cInitial));
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST himl) { return Find(himl) && qw::CloseHandleEntry(himl); }

HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST himl) {
  const auto list = Find(himl);
  return list ? Register(list->Clone()) : nullptr;
}

HIMAGELIST WINAPI ImageList_LoadImageW(HINSTANCE hi, LPCWSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                                       UINT uFlags) {
  if (uType != IMAGE_BITMAP || cx <= 0) return nullptr;
  const auto bitmap = static_cast<HBITMAP>(LoadImageW(hi, lpbmp, IMAGE_BITMAP, 0, 0, uFlags));
  ArgbImage strip;
  const bool read = bitmap && ArgbImage::FromBitmap(bitmap, &strip);
  if (bitmap) DeleteObject(bitmap);
  if (!read) return nullptr;
  const bool masked = crMask != CLR_NONE;
  auto list = std::make_shared<ImageList>(cx, strip.Height(), ILC_COLOR32 | (masked ? ILC_MASK : 0),
                                          strip.Width() / cx + cGrow);
  if (masked) {
    list->AddMasked(strip, MaskColorOf(strip, crMask));
  } else {
    list->Add(strip, nullptr);
  }
  return Register(std::move(list));
}

int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  const auto list = Find(himl);
  ArgbImage image, mask;
  if (!list || !ArgbImage::FromBitmap(hbmImage, &image)) return -1;
  if (hbmMask && !ArgbImage::FromBitmap(hbmMask, &mask)) return -1;
  return list->Add(image, hbmMask ? &mask : nullptr);
}

int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  const auto list = Find(himl);
  ArgbImage image;
  if (!list || !ArgbImage::FromBitmap(hbmImage, &image)) return -1;
  return list->AddMasked(image, MaskColorOf(image, crMask));
}

int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  const auto list = Find(himl);
  ArgbImage icon;
  if (!list || !ReadIcon(hicon, &icon)) return -1;
  return list->ReplaceIcon(i, icon);
}

BOOL WINAPI ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
  const auto list = Find(himl);
  ArgbImage image, mask;
  if (!list || !ArgbImage::FromBitmap(hbmImage, &image)) return FALSE;
  if (hbmMask && !ArgbImage::FromBitmap(hbmMask, &mask)) return FALSE;
  return list->Replace(i, image, hbmMask ? &mask : nullptr);
}

BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i) {
  const auto list = Find(himl);
  return list && list->Remove(i);
}

// Images move or swap within one list only.
BOOL WINAPI ImageList_Copy(HIMAGELIST himlDst, int iDst, HIMAGELIST himlSrc, int iSrc, UINT uFlags) {
  const auto list = Find(himlDst);
  return list && himlDst == himlSrc && list->Copy(iDst, iSrc, uFlags);
}

int WINAPI ImageList_GetImageCount(HIMAGELIST himl) {
  const auto list = Find(himl);
  return list ? list->Count() : 0;
}

BOOL WINAPI ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount) {
  const auto list = Find(himl);
  return list && uNewCount <= static_cast<UINT>(INT_MAX) && list->SetCount(static_cast<int>(uNewCount));
}

BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo) {
  const auto list = Find(himl);
  return list && list->GetInfo(i, pImageInfo);
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  const auto list = Find(himl);
  if (!list || !cx || !cy) return FALSE;
  const SIZE size = list->IconSize();
  *cx = size.cx;
  *cy = size.cy;
  return TRUE;
}

BOOL WINAPI ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
  const auto list = Find(himl);
  return list && list->SetIconSize(cx, cy);
}

COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  const auto list = Find(himl);
  return list ? list->SetBkColor(clrBk) : CLR_NONE;
}

COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl) {
  const auto list = Find(himl);
  return list ? list->BkColor() : CLR_NONE;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                             COLORREF rgbFg, UINT fStyle) {
  const auto list = Find(himl);
  if (!list || !hdcDst) return FALSE;
  const SIZE size = list->IconSize();
  const bool scale = (fStyle & ILD_SCALE) != 0;
  RenderOptions options;
  options.width = DrawnExtent(dx, size.cx, scale);
  options.height = DrawnExtent(dy, size.cy, scale);
  options.style = fStyle;
  options.background = (fStyle & ILD_TRANSPARENT) ? CLR_NONE : rgbBk;
  options.blend = ResolveBlendColor(rgbFg);
  ArgbImage drawn;
  return list->Render(i, options, &drawn) && BlitWithAlpha(hdcDst, x, y, drawn);
}

HICON WINAPI ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags) {
  const auto list = Find(himl);
  if (!list) return nullptr;
  const SIZE size = list->IconSize();
  RenderOptions options;
  options.width = size.cx;
  options.height = size.cy;
  options.style = flags & ~ILD_SCALE;
  options.blend = ResolveBlendColor(CLR_DEFAULT);
  ArgbImage drawn;
  if (!list->Render(i, options, &drawn)) return nullptr;
  return qw::CreateIconFromArgb(drawn.Width(), drawn.Height(), drawn.Pixels().data(), false, 0, 0);
}

WIN_EXTERN_C_END
