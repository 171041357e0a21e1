// Bitmaps and icons from 32-bit pixels, for the image loaders.
#pragma once

#include <cstdint>
#include <vector>

#include "win/base.h"

namespace qw {

// A bitmap of `width` x `height` pixels 0xAARRGGBB with straight alpha, rows
// top-down; the pixels are copied. `bitsPerPixel` (1, 4, 8, 24 or 32) is what
// GetObject reports in BITMAP.bmBitsPixel; only 32 keeps the alpha channel.
HBITMAP CreateBitmapFromArgb(int width, int height, const uint32_t* topDownArgb, int bitsPerPixel);

// The pixels of a bitmap as 0xAARRGGBB with straight alpha, rows top-down.
// Bitmaps without alpha (fewer than 32 bits, or an all-zero alpha channel)
// read as opaque. False for a stale handle.
bool ReadBitmapArgb(HBITMAP bitmap, int* width, int* height, std::vector<uint32_t>* topDownArgb);

// An icon or cursor from straight-alpha pixels; the hotspot is used for cursors.
HICON CreateIconFromArgb(int width, int height, const uint32_t* topDownArgb, bool isCursor, int hotX, int hotY);

// The size, hotspot and pixels of an icon or cursor (straight alpha, top-down).
struct IconPixels {
  int width = 0;
  int height = 0;
  bool isCursor = false;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> argb;
};
bool ReadIconArgb(HICON icon, IconPixels* out);

}  // namespace qw
