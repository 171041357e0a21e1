// Draws decoded pictures into a window of the window system, scaled to its
// client area, with the caller's display callback and the OSD lines on top.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "FfmpegPtr.h"
#include "framix.h"

namespace framix {

struct OsdLine {
  std::wstring text;  // from the caller's ANSI text, converted once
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
  WindowPainter() = default;
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  void Paint(const AVFrame& picture, const DisplayTarget& target, int frameType, int64_t timeStampMs);

 private:
  // Planes of a picture: the decoded one or a reduced copy of it.
  struct Planes {
    const uint8_t* data[4] = {};
    int linesize[4] = {};
    int width = 0, height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
  };

  // A 32-bit DIB section of the window's size, kept from picture to picture
  // while the window's clipping leaves out too much for a straight write:
  // each picture is converted into it and then copied once.
  bool EnsureCanvas(int width, int height);
  void FreeCanvas();
  // Halves a 4:2:0 picture (averaging 2x2 pixels) as long as it stays at
  // least as large as the window: cheaper to convert and sharper than
  // scaling the whole picture down in one step.
  Planes Reduce(const AVFrame& picture, int width, int height);
  // The part of the picture shown in a window of `width` x `height`.
  static Planes Shown(const Planes& source, int width, int height);
  static bool UsesSwscale(const Planes& shown);
  // Converts the planes at their own size.
  static bool ConvertPlanes(const Planes& shown, uint8_t* pixels, ptrdiff_t stride);
  Planes ScaleRows(const Planes& shown, int height);
  bool ConvertAndScale(const Planes& picture, int width, int height, uint8_t* pixels, ptrdiff_t stride);
  bool Convert(const Planes& shown, int width, int height, uint8_t* pixels, ptrdiff_t stride);
  bool ConvertIntoWindow(HDC hdc, const Planes& shown, int width, int height);
  static void DrawOsd(HDC hdc, const DisplayTarget& target, const AVFrame& picture, int width, int height);

  SwsContext* scaler_ = nullptr;
  ScalerPtr scalerOwner_;
  // Planes kept from picture to picture, grown as needed.
  struct PlaneSet {
    std::array<std::unique_ptr<uint8_t[]>, 3> data;
    std::array<size_t, 3> bytes{};
    uint8_t* Plane(size_t index, size_t needed);
  };
  // Two sets of halved planes, used in turn when a picture is halved more than once.
  std::array<PlaneSet, 2> halved_;
  // The planes' rows scaled to the window's height, before the conversion.
  PlaneSet rowScaled_;
  // The picture converted at its own size, before its pixels are scaled, kept from picture to picture.
  std::unique_ptr<uint8_t[]> converted_;
  size_t convertedBytes_ = 0;
  HDC canvasDc_ = nullptr;
  HBITMAP canvas_ = nullptr;
  HGDIOBJ canvasOld_ = nullptr;
  uint8_t* canvasBits_ = nullptr;
  int canvasWidth_ = 0, canvasHeight_ = 0, canvasStride_ = 0;
};

}  // namespace framix
