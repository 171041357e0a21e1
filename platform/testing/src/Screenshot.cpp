#include "qt/Screenshot.h"

#include <windows.h>

#include "qw/BackBuffer.h"

namespace qt {

bool Screenshot(HWND hwnd, const std::string& pngPath) {
  return IsWindow(hwnd) && qw::ScreenshotWindowPng(hwnd, pngPath.c_str());
}

bool ScreenshotDesktop(const std::string& pngPath) { return qw::ScreenshotDesktopPng(pngPath.c_str()); }

COLORREF PixelAt(HWND hwnd, int x, int y) {
  const HWND top = GetAncestor(hwnd, GA_ROOT);
  RECT topRect{};
  if (!top || !GetWindowRect(top, &topRect)) return CLR_INVALID;
  POINT pt{x, y};
  ClientToScreen(hwnd, &pt);
  const int bufferX = pt.x - topRect.left, bufferY = pt.y - topRect.top;
  COLORREF color = CLR_INVALID;
  qw::ReadBackBuffer(top, [&](int width, int height, int stride, const uint32_t* pixels) {
    if (bufferX < 0 || bufferY < 0 || bufferX >= width || bufferY >= height) return;
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + bufferY * stride);
    const uint32_t argb = row[bufferX];
    color = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  });
  return color;
}

}  // namespace qt
