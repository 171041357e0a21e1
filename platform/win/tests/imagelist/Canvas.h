// A memory DC over a 32-bit bitmap filled with one colour, and pictures made
// of coloured columns, for the image-list pixel tests.
#pragma once

#include <commctrl.h>

#include <cstdint>
#include <vector>

#include "qw/GdiBitmap.h"

// The object owns both its DC and its bitmap, so copying is deleted: a second destructor would
// free the same handles again.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill) {
    dc_ = CreateCompatibleDC(nullptr);
    // One value per pixel, already in ARGB form; a 4 x 4 canvas passes 16 equal values.
    const std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, Argb(fill));
    bitmap_ = qw::CreateBitmapFromArgb(width, height, pixels.data(), 32);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    // The original bitmap goes back first, because GDI does not delete a bitmap that is still
    // selected into a DC.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

  static uint32_t Argb(COLORREF color) {
    // COLORREF keeps red in its low byte while ARGB keeps blue there, so the two swap ends: kRed,
    // 0x000000FF, becomes 0xFFFF0000. Alpha is set to opaque.
    return 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

// A 24-bit bitmap `height` rows high whose columns take the given colours.
inline HBITMAP ColumnsBitmap(const std::vector<COLORREF>& columns, int height) {
  const int width = static_cast<int>(columns.size());
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (COLORREF color : columns) pixels.push_back(Canvas::Argb(color));
  }
  return qw::CreateBitmapFromArgb(width, height, pixels.data(), 24);
}

inline std::vector<COLORREF> Repeat(COLORREF color, int count) { return std::vector<COLORREF>(count, color); }

// Taking the first vector by value leaves the caller's own vector unchanged.
inline std::vector<COLORREF> Join(std::vector<COLORREF> first, const std::vector<COLORREF>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
