// Bitmap creation and pixel transfer in device and device-independent formats.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Bitmap.h"
#include "DeviceContext.h"

using namespace qw::gdi;

namespace {

HBITMAP Register(std::shared_ptr<Bitmap> bitmap) { return static_cast<HBITMAP>(RegisterObject(std::move(bitmap))); }

// Device rows are padded to 16 bits, where DIB rows use 32: three 24-bit pixels take 72 bits, so
// 10 bytes.
size_t DeviceRowBytes(int width, int bpp) { return ((static_cast<size_t>(width) * bpp + 15) / 16) * 2; }

// In mono rows the leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. 24-bit pixels are
// stored blue first and become opaque.
uint32_t ReadDevicePixel(const uint8_t* row, int x, int bpp) {
  switch (bpp) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
    case 24: return 0xFF000000u | (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
    default: {
      uint32_t value;
      std::memcpy(&value, row + x * 4, 4);
      return value;
    }
  }
}

// The mono case only sets bits, so the row must be zeroed beforehand, as CopyDeviceBits does. Only
// pure white becomes 1; any other colour gives 0.
void WriteDevicePixel(uint8_t* row, int x, int bpp, uint32_t pixel) {
  switch (bpp) {
    case 1:
      if ((pixel & 0xFFFFFF) == 0xFFFFFF) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      break;
    case 24:
      row[x * 3] = pixel & 0xFF;
      row[x * 3 + 1] = (pixel >> 8) & 0xFF;
      row[x * 3 + 2] = (pixel >> 16) & 0xFF;
      break;
    default: std::memcpy(row + x * 4, &pixel, 4);
  }
}

// Device bitmaps keep 1 and 32 bits per pixel internally; 24 is read and written as such.
int StorageDepth(int bpp) { return bpp == 1 ? 1 : bpp == 24 ? 24 : 32; }

// Copies out of the bitmap when `out` is set, otherwise into it from `in`. Only whole rows are
// moved: 25 bytes at 10 per row give 2 rows and a result of 20.
LONG CopyDeviceBits(Bitmap& bitmap, LONG bytes, uint8_t* out, const uint8_t* in) {
  const int bpp = StorageDepth(bitmap.BitsPerPixel());
  const size_t rowBytes = DeviceRowBytes(bitmap.Width(), bpp);
  // Must be open before Row is used, since a DIB section with a separate pixel array refreshes it
  // only in BeginAccess.
  SurfaceAccess access(&bitmap);
  const int rows = static_cast<int>(std::min<size_t>(bitmap.Height(), static_cast<size_t>(bytes) / rowBytes));
  for (int y = 0; y < rows; ++y) {
    uint32_t* pixels = bitmap.Row(y);
    if (out) {
      uint8_t* row = out + y * rowBytes;
      std::memset(row, 0, rowBytes);
      for (int x = 0; x < bitmap.Width(); ++x) WriteDevicePixel(row, x, bpp, pixels[x]);
    } else {
      for (int x = 0; x < bitmap.Width(); ++x) pixels[x] = ReadDevicePixel(in + y * rowBytes, x, bpp);
    }
  }
  return static_cast<LONG>(rows * rowBytes);
}

// A depth or height already set by the caller is kept; zero means take the bitmap's. The image
// size is then computed for the chosen depth.
void FillHeader(const Bitmap& bitmap, BITMAPINFOHEADER* header) {
  const int bpp = header->biBitCount ? header->biBitCount : (bitmap.BitsPerPixel() == 1 ? 1 : 32);
  header->biWidth = bitmap.Width();
  if (header->biHeight == 0) header->biHeight = bitmap.Height();
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bpp);
  header->biCompression = BI_RGB;
  header->biSizeImage = static_cast<DWORD>(DibCodec::StrideFor(bitmap.Width(), bpp) * bitmap.Height());
}

void FillMonoPalette(BITMAPINFO* info) {
  if (info->bmiHeader.biBitCount != 1) return;
  // The colours start after biSize bytes, which also holds for headers longer than
  // BITMAPINFOHEADER. The caller must have room for two entries there.
  auto* colours = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(info) + info->bmiHeader.biSize);
  colours[0] = RGBQUAD{0, 0, 0, 0};
  colours[1] = RGBQUAD{255, 255, 255, 0};
}

// Scan lines count from the bottom for bottom-up DIBs; returns the picture row of a scan.
int PictureRow(const DibCodec& codec, int scan) { return codec.BottomUp() ? codec.Height() - 1 - scan : scan; }

}  // namespace

WIN_EXTERN_C_BEGIN

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1) return nullptr;
  const int bpp = static_cast<int>(nBitCount);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  auto bitmap = Bitmap::CreateDevice(nWidth, nHeight, bpp);
  if (lpBits) {
    // Exactly the size of all rows, so the copy covers the whole bitmap.
    const size_t bytes = DeviceRowBytes(nWidth, StorageDepth(bpp)) * nHeight;
    CopyDeviceBits(*bitmap, static_cast<LONG>(bytes), nullptr, static_cast<const uint8_t*>(lpBits));
  }
  return Register(std::move(bitmap));
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* pbm) {
  return pbm ? CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits) : nullptr;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  const auto dc = LookupDc(hdc);
  if (!dc || cx < 0 || cy < 0) return nullptr;
  // Only a memory DC with a monochrome target gives a monochrome bitmap; any other DC gives 32
  // bits. Zero sizes pass the check above and become 1 in CreateDevice.
  const bool mono = dc->Kind() == DcKind::Memory && dc->Target() && dc->Target()->IsMono();
  return Register(Bitmap::CreateDevice(cx, cy, mono ? 1 : 32));
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT, void** ppvBits, HANDLE, DWORD) {
  auto bitmap = Bitmap::CreateDibSection(pbmi, ppvBits);
  if (!bitmap) {
    // Clears the output, so the caller is not left with a stale pointer after a failure.
    if (ppvBits) *ppvBits = nullptr;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Register(std::move(bitmap));
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                              const BITMAPINFO* pbmi, UINT iUsage) {
  if (!pbmih) return nullptr;
  // The height is negative for top-down DIBs, hence the absolute value here and in the scan count
  // below.
  const HBITMAP bitmap = CreateCompatibleBitmap(hdc, pbmih->biWidth, std::abs(pbmih->biHeight));
  if (bitmap && (flInit & CBM_INIT) && pjBits && pbmi) {
    SetDIBits(hdc, bitmap, 0, static_cast<UINT>(std::abs(pbmih->biHeight)), pjBits, pbmi, iUsage);
  }
  return bitmap;
}

LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
  const auto bitmap = Lookup<Bitmap>(hbit);
  if (!bitmap || !lpvBits || cb <= 0) return 0;
  return CopyDeviceBits(*bitmap, cb, static_cast<uint8_t*>(lpvBits), nullptr);
}

LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
  const auto bitmap = Lookup<Bitmap>(hbm);
  if (!bitmap || !pvBits) return 0;
  return CopyDeviceBits(*bitmap, static_cast<LONG>(cb), nullptr, static_cast<const uint8_t*>(pvBits));
}

int WINAPI GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT) {
  const auto bitmap = Lookup<Bitmap>(hbm);
  if (!bitmap || !lpbmi || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // Without a buffer this is a query: the header is filled in for the caller to size its buffer,
  // and the bitmap's height is returned.
  if (!lpvBits) {
    FillHeader(*bitmap, &lpbmi->bmiHeader);
    FillMonoPalette(lpbmi);
    return bitmap->Height();
  }
  // EncodeRow must produce rows of the bitmap's own width, so the caller's buffer has to suit that
  // width.
  if (lpbmi->bmiHeader.biWidth != bitmap->Width()) lpbmi->bmiHeader.biWidth = bitmap->Width();
  FillMonoPalette(lpbmi);
  const WORD depth = lpbmi->bmiHeader.biBitCount;
  // Below 16 bits only depth 1 is served, because its black and white palette is the only one
  // written here.
  if (!DibCodec::IsSupported(lpbmi->bmiHeader) || (depth < 16 && depth != 1)) {
    return 0;
  }
  const DibCodec codec(lpbmi);
  auto* out = static_cast<uint8_t*>(lpvBits);
  SurfaceAccess access(bitmap.get());
  int copied = 0;
  for (UINT scan = start; scan < start + cLines; ++scan) {
    const int row = PictureRow(codec, static_cast<int>(scan));
    // Stops at the first scan outside the picture. For a bottom-up height of 4, start 2 and 4
    // lines copy scans 2 and 3, and scan 4 gives row -1, so the result is 2.
    if (row < 0 || row >= bitmap->Height() || row >= codec.Height()) break;
    // The output is packed from the start of the buffer, whatever the first scan is.
    codec.EncodeRow(bitmap->Row(row), out + (scan - start) * codec.RowBytes());
    ++copied;
  }
  return copied;
}

int WINAPI SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT) {
  const auto bitmap = Lookup<Bitmap>(hbm);
  if (!bitmap || !lpbmi || !lpBits || !DibCodec::IsSupported(lpbmi->bmiHeader)) return 0;
  const DibCodec codec(lpbmi);
  const auto* in = static_cast<const uint8_t*>(lpBits);
  // DecodeRow yields a full DIB row, which may be wider than the bitmap, so it goes through this
  // buffer and only the common width is copied.
  std::vector<uint32_t> pixels(codec.Width());
  SurfaceAccess access(bitmap.get());
  int copied = 0;
  for (UINT scan = start; scan < start + cLines; ++scan) {
    const int row = PictureRow(codec, static_cast<int>(scan));
    if (row < 0 || row >= bitmap->Height() || row >= codec.Height()) break;
    // The input likewise begins with scan `start`, not with scan 0.
    codec.DecodeRow(in + (scan - start) * codec.RowBytes(), pixels.data());
    std::memcpy(bitmap->Row(row), pixels.data(), sizeof(uint32_t) * std::min(codec.Width(), bitmap->Width()));
    ++copied;
  }
  return copied;
}

WIN_EXTERN_C_END
