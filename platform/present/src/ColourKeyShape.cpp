#include "ColourKeyShape.h"

#include <windows.h>

#include <utility>

#include "qw/BackBuffer.h"

namespace qw::present {
namespace {

using Spans = std::vector<std::pair<int, int>>;

uint32_t KeyPixel(COLORREF key) {
  return static_cast<uint32_t>(GetRValue(key)) << 16 | static_cast<uint32_t>(GetGValue(key)) << 8 | GetBValue(key);
}

template <typename Shown>
Spans RowSpans(const uint32_t* row, int y, int width, const Shown& isShown, HRGN region) {
  Spans spans;
  int start = -1;
  for (int x = 0; x <= width; ++x) {
    const bool shown = x < width && isShown(row[x]) && (!region || PtInRegion(region, x, y));
    if (shown && start < 0) start = x;
    if (!shown && start >= 0) {
      spans.emplace_back(start, x);
      start = -1;
    }
  }
  return spans;
}

void AddBand(const Spans& spans, int top, int bottom, std::vector<RECT>* rects) {
  for (const auto& [left, right] : spans) rects->push_back(RECT{left, top, right, bottom});
}

template <typename Shown>
std::vector<RECT> PixelShape(HWND topLevel, HRGN region, const Shown& isShown) {
  std::vector<RECT> rects;
  ReadBackBuffer(topLevel, [&](int width, int height, int stride, const uint32_t* pixels) {
    Spans band;
    int bandTop = 0;
    for (int y = 0; y <= height; ++y) {
      Spans row;
      if (y < height) {
        const auto* line = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * stride);
        row = RowSpans(line, y, width, isShown, region);
      }
      if (y < height && row == band) continue;
      AddBand(band, bandTop, y, &rects);
      band = std::move(row);
      bandTop = y;
    }
  });
  return rects;
}

}  // namespace

std::vector<RECT> ColourKeyShape(HWND topLevel, COLORREF key, HRGN region) {
  const uint32_t keyPixel = KeyPixel(key);
  return PixelShape(topLevel, region, [keyPixel](uint32_t pixel) { return (pixel & 0xFFFFFFu) != keyPixel; });
}

std::vector<RECT> AlphaShape(HWND topLevel, HRGN region) {
  return PixelShape(topLevel, region, [](uint32_t pixel) { return (pixel >> 24) == 0xFF; });
}

}  // namespace qw::present
