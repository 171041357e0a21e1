// PNG screenshots of a window's back buffer or of the virtual desktop.
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "BackBufferTable.h"
#include "RegionObject.h"
#include "qw/BackBuffer.h"
#include "qw/WindowState.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/window.h"

namespace {

std::atomic<int> g_desktopWidth{1920};
std::atomic<int> g_desktopHeight{1080};

bool WritePng(const char* path, int width, int height, const std::vector<uint32_t>& pixels) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
      row[x * 3] = (pixel >> 16) & 0xFF;
      row[x * 3 + 1] = (pixel >> 8) & 0xFF;
      row[x * 3 + 2] = pixel & 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

// How a top-level window lies on the desktop: its window region, and for a
// layered window its colour key (pixels of that colour are not drawn) and alpha.
struct Composition {
  bool shaped = false;
  qw::gdi::Region region;
  bool keyed = false;
  uint32_t key = 0;  // 0xRRGGBB
  uint32_t alpha = 255;
  bool perPixel = false;  // premultiplied ARGB, alpha per pixel

  bool Shows(int x, int y, uint32_t pixel) const {
    if (shaped && !region.Contains(x, y)) return false;
    return !keyed || (pixel & 0xFFFFFFu) != key;
  }
  uint32_t Over(uint32_t pixel, uint32_t below) const {
    if (perPixel) return PremultipliedOver(pixel, below);
    if (alpha == 255) return pixel;
    uint32_t blended = 0xFF000000u;
    for (const int shift : {0, 8, 16}) {
      const uint32_t top = (pixel >> shift) & 0xFF, bottom = (below >> shift) & 0xFF;
      blended |= ((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
    }
    return blended;
  }
  static uint32_t PremultipliedOver(uint32_t pixel, uint32_t below) {
    const uint32_t a = pixel >> 24;
    uint32_t blended = 0xFF000000u;
    for (const int shift : {0, 8, 16}) {
      const uint32_t top = (pixel >> shift) & 0xFF, bottom = (below >> shift) & 0xFF;
      blended |= std::min<uint32_t>(255, top + (bottom * (255 - a) + 127) / 255) << shift;
    }
    return blended;
  }
};

Composition CompositionOf(HWND hwnd, const qw::WindowPaintState& state) {
  Composition composition;
  composition.shaped = state.region && qw::gdi::ReadRegion(state.region, &composition.region);
  qw::WindowLayerState layer{};
  if (qw::GetWindowLayerState(hwnd, &layer) && layer.layered) {
    composition.keyed = (layer.flags & LWA_COLORKEY) != 0;
    composition.key = static_cast<uint32_t>(GetRValue(layer.colorKey)) << 16 |
                      static_cast<uint32_t>(GetGValue(layer.colorKey)) << 8 | GetBValue(layer.colorKey);
    if (layer.flags & LWA_ALPHA) composition.alpha = layer.alpha;
    composition.perPixel = layer.perPixelAlpha;
  }
  return composition;
}

void DrawWindow(HWND hwnd, int desktopWidth, int desktopHeight, std::vector<uint32_t>& desktop) {
  qw::WindowPaintState state;
  if (!qw::GetWindowPaintState(hwnd, &state) || !state.visible) return;
  const POINT origin{state.windowOnScreen.left, state.windowOnScreen.top};
  const Composition composition = CompositionOf(hwnd, state);
  qw::ReadBackBuffer(hwnd, [&](int width, int height, int stride, const uint32_t* pixels) {
    for (int y = 0; y < height; ++y) {
      const int dy = origin.y + y;
      if (dy < 0 || dy >= desktopHeight) continue;
      const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * stride);
      for (int x = 0; x < width; ++x) {
        const int dx = origin.x + x;
        if (dx < 0 || dx >= desktopWidth || !composition.Shows(x, y, row[x])) continue;
        uint32_t& target = desktop[static_cast<size_t>(dy) * desktopWidth + dx];
        target = composition.Over(row[x], target);
      }
    }
  });
}

}  // namespace

namespace qw {

void SetVirtualDesktopSize(int width, int height) {
  g_desktopWidth.store(width);
  g_desktopHeight.store(height);
}

void GetVirtualDesktopSize(int* width, int* height) {
  *width = g_desktopWidth.load();
  *height = g_desktopHeight.load();
}

bool ScreenshotWindowPng(HWND window, const char* path) {
  HWND top = GetAncestor(window, GA_ROOT);
  if (!top) top = window;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  const bool read = ReadBackBuffer(top, [&](int w, int h, int stride, const uint32_t* data) {
    width = w;
    height = h;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(data) + y * stride);
      pixels.insert(pixels.end(), row, row + w);
    }
  });
  return read && WritePng(path, width, height, pixels);
}

bool ScreenshotDesktopPng(const char* path) {
  int width = 0, height = 0;
  GetVirtualDesktopSize(&width, &height);
  const uint32_t background = 0xFF000000u | (GetSysColor(COLOR_DESKTOP) & 0xFF) << 16 |
                              (GetSysColor(COLOR_DESKTOP) & 0xFF00) | ((GetSysColor(COLOR_DESKTOP) >> 16) & 0xFF);
  std::vector<uint32_t> desktop(static_cast<size_t>(width) * height, background);
  std::vector<HWND> windows;
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
  // EnumWindows lists the topmost first: draw from the bottom up.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) DrawWindow(*it, width, height, desktop);
  return WritePng(path, width, height, desktop);
}

}  // namespace qw
