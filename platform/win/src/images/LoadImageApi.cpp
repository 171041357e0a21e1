#include <optional>

#include "ImageResourceLookup.h"
#include "qw/GdiBitmap.h"
#include "qw/ImageCodec.h"
#include "win/gdi.h"
#include "win/images.h"

namespace {

// The system's icon and cursor size.
constexpr int kDefaultIconSide = 32;

bool IsIntegerName(LPCWSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

std::optional<std::wstring> PicturePath(HINSTANCE instance, LPCWSTR name, UINT type, UINT flags) {
  if (name == nullptr) return std::nullopt;
  if (flags & LR_LOADFROMFILE) {
    if (IsIntegerName(name)) return std::nullopt;
    return std::wstring(name);
  }
  std::wstring path = qw::ResolveImageResource(instance, name, type);
  if (path.empty()) return std::nullopt;
  return path;
}

std::optional<std::vector<uint8_t>> ReadPicture(HINSTANCE instance, LPCWSTR name, UINT type, UINT flags) {
  const auto path = PicturePath(instance, name, type, flags);
  if (!path) {
    SetLastError(flags & LR_LOADFROMFILE ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  auto bytes = qw::ReadImageFile(*path);
  if (!bytes) SetLastError(ERROR_FILE_NOT_FOUND);
  return bytes;
}

int BitmapDepth(int fileDepth, UINT flags) {
  if (flags & LR_MONOCHROME) return 1;
  return (flags & LR_CREATEDIBSECTION) ? fileDepth : 32;
}

HANDLE LoadBitmapPicture(const std::vector<uint8_t>& bytes, int cx, int cy, UINT flags) {
  int depth = 0;
  auto image = qw::DecodeBmp(bytes, &depth);
  if (!image) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const qw::ArgbImage sized = qw::ScaleImage(*image, cx > 0 ? cx : image->width, cy > 0 ? cy : image->height);
  return qw::CreateBitmapFromArgb(sized.width, sized.height, sized.pixels.data(), BitmapDepth(depth, flags));
}

int WantedSide(int side, UINT flags) { return side == 0 && (flags & LR_DEFAULTSIZE) ? kDefaultIconSide : side; }

HANDLE LoadIconPicture(const std::vector<uint8_t>& bytes, UINT type, int cx, int cy, UINT flags) {
  const int width = WantedSide(cx, flags);
  const int height = WantedSide(cy, flags);
  auto icon = qw::DecodeIcon(bytes, width != 0 ? width : kDefaultIconSide, height != 0 ? height : kDefaultIconSide);
  if (!icon) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const qw::ArgbImage& picture = icon->image;
  const qw::ArgbImage sized = qw::ScaleImage(picture, width != 0 ? width : picture.width, height != 0 ? height : picture.height);
  const int hotX = icon->hotX * sized.width / picture.width;
  const int hotY = icon->hotY * sized.height / picture.height;
  return qw::CreateIconFromArgb(sized.width, sized.height, sized.pixels.data(), type == IMAGE_CURSOR, hotX, hotY);
}

HANDLE CopyBitmap(HBITMAP bitmap, int cx, int cy, UINT flags) {
  qw::ArgbImage image;
  BITMAP info{};
  if (!qw::ReadBitmapArgb(bitmap, &image.width, &image.height, &image.pixels) ||
      GetObjectW(bitmap, sizeof(info), &info) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const qw::ArgbImage sized = qw::ScaleImage(image, cx > 0 ? cx : image.width, cy > 0 ? cy : image.height);
  HBITMAP copy = qw::CreateBitmapFromArgb(sized.width, sized.height, sized.pixels.data(), info.bmBitsPixel);
  if (copy && (flags & LR_COPYDELETEORG)) DeleteObject(bitmap);
  return copy;
}

HANDLE CopyIconPicture(HICON icon, int cx, int cy, UINT flags) {
  qw::IconPixels pixels;
  if (!qw::ReadIconArgb(icon, &pixels)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  qw::ArgbImage image{pixels.width, pixels.height, std::move(pixels.argb)};
  const int width = cx > 0 ? cx : ((flags & LR_DEFAULTSIZE) ? kDefaultIconSide : image.width);
  const int height = cy > 0 ? cy : ((flags & LR_DEFAULTSIZE) ? kDefaultIconSide : image.height);
  const qw::ArgbImage sized = qw::ScaleImage(image, width, height);
  HICON copy = qw::CreateIconFromArgb(sized.width, sized.height, sized.pixels.data(), pixels.isCursor,
                                      pixels.hotX * width / std::max(image.width, 1),
                                      pixels.hotY * height / std::max(image.height, 1));
  if (copy && (flags & LR_COPYDELETEORG)) DestroyIcon(icon);
  return copy;
}

}  // namespace

HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto bytes = ReadPicture(hInst, name, type, fuLoad);
  if (!bytes) return nullptr;
  return type == IMAGE_BITMAP ? LoadBitmapPicture(*bytes, cx, cy, fuLoad)
                              : LoadIconPicture(*bytes, type, cx, cy, fuLoad);
}

HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  return static_cast<HBITMAP>(LoadImageW(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
  switch (type) {
    case IMAGE_BITMAP:
      return CopyBitmap(static_cast<HBITMAP>(h), cx, cy, flags);
    case IMAGE_ICON:
    case IMAGE_CURSOR:
      return CopyIconPicture(static_cast<HICON>(h), cx, cy, flags);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}
