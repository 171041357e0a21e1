#include "WindowPainter.h"

#include <windows.h>

#include "qw/Format.h"

namespace framix {

bool WindowPainter::Scale(const AVFrame& picture, int width, int height) {
  scaler_ = sws_getCachedContext(scaler_, picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                 width, height, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  if (scalerOwner_.get() != scaler_) {
    (void)scalerOwner_.release();  // sws_getCachedContext already freed the old one
    scalerOwner_.reset(scaler_);
  }
  if (!scaler_) return false;
  pixels_.resize(static_cast<size_t>(width) * height);
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels_.data()), nullptr, nullptr, nullptr};
  int strides[4] = {width * 4, 0, 0, 0};
  return sws_scale(scaler_, picture.data, picture.linesize, 0, picture.height, planes, strides) == height;
}

void WindowPainter::DrawOsd(HDC hdc, const DisplayTarget& target, const AVFrame& picture, int width, int height) {
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  for (const OsdLine& line : target.osd) {
    if (line.text.empty()) continue;
    SetTextColor(hdc, line.colour);
    const std::wstring text = qw::AnsiToWideText(line.text.data(), line.text.size());
    TextOutW(hdc, line.x * width / picture.width, line.y * height / picture.height, text.c_str(),
             static_cast<int>(text.size()));
  }
  SetBkMode(hdc, oldMode);
}

void WindowPainter::Paint(const AVFrame& picture, const DisplayTarget& target, int frameType, int64_t timeStampMs) {
  const int stamp = static_cast<int>(timeStampMs & 0x7FFFFFFF);
  RECT client{};
  if (!target.window || !GetClientRect(target.window, &client) || client.right <= 0 || client.bottom <= 0) {
    if (target.callback) target.callback(nullptr, picture.width, picture.height, frameType, stamp, 0, 0, target.user);
    return;
  }
  const int width = client.right, height = client.bottom;
  if (!Scale(picture, width, height)) return;
  HDC hdc = GetDC(target.window);
  if (!hdc) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(hdc, 0, 0, width, height, 0, 0, 0, height, pixels_.data(), &info, DIB_RGB_COLORS);
  if (target.callback) target.callback(hdc, picture.width, picture.height, frameType, stamp, width, height, target.user);
  DrawOsd(hdc, target, picture, width, height);
  ReleaseDC(target.window, hdc);
}

}  // namespace framix
