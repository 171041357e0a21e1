// Draws decoded pictures into a window of the window system, scaled to its
// client area, with the caller's display callback and the OSD lines on top.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FfmpegPtr.h"
#include "framix.h"

namespace framix {

struct OsdLine {
  std::string text;  // ANSI
  int x = 0, y = 0;
  COLORREF colour = 0;
};

struct DisplayTarget {
  HWND window = nullptr;
  FRAMIX_DisplayCB callback = nullptr;
  void* user = nullptr;
  std::array<OsdLine, 4> osd;
};

class WindowPainter {
 public:
  void Paint(const AVFrame& picture, const DisplayTarget& target, int frameType, int64_t timeStampMs);

 private:
  bool Scale(const AVFrame& picture, int width, int height);
  static void DrawOsd(HDC hdc, const DisplayTarget& target, const AVFrame& picture, int width, int height);

  SwsContext* scaler_ = nullptr;
  ScalerPtr scalerOwner_;
  std::vector<uint32_t> pixels_;
};

}  // namespace framix
