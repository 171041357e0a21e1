#include "WindowPainter.h"

#include <windows.h>

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include "PlaneHalving.h"
#include "win/dcpixels.h"

namespace framix {
namespace {

// libswscale's fast converters write whole groups of 16 pixels, and its
// readers look a little past a row's end.
constexpr int kPixelGroup = 16;
constexpr size_t kReadSlack = 64;

// A reduced picture within this margin of the window is shown centred
// without scaling; the margin is cut off.
constexpr int kCropDivisor = 32;

int RoundUp(int value, int step) { return (value + step - 1) / step * step; }

bool IsPlanar420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }
bool IsPlanar444(int format) { return format == AV_PIX_FMT_YUV444P || format == AV_PIX_FMT_YUVJ444P; }
bool IsPlanarYuv(int format) { return IsPlanar420(format) || IsPlanar444(format); }
bool IsFullRange(int format) { return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ444P; }
int ChromaShift(int format) { return IsPlanar420(format) ? 1 : 0; }

bool Fits(int pictureSize, int windowSize) {
  return pictureSize >= windowSize && pictureSize - windowSize <= windowSize / kCropDivisor;
}

}  // namespace

WindowPainter::~WindowPainter() { FreeCanvas(); }

uint8_t* WindowPainter::PlaneSet::Plane(size_t index, size_t needed) {
  if (bytes[index] < needed) {
    data[index] = std::make_unique_for_overwrite<uint8_t[]>(needed);  // written before it is read
    bytes[index] = needed;
  }
  return data[index].get();
}

void WindowPainter::FreeCanvas() {
  if (canvasDc_) {
    SelectObject(canvasDc_, canvasOld_);
    DeleteDC(canvasDc_);
  }
  if (canvas_) DeleteObject(canvas_);
  canvasDc_ = nullptr;
  canvas_ = nullptr;
  canvasOld_ = nullptr;
  canvasBits_ = nullptr;
  canvasWidth_ = canvasHeight_ = canvasStride_ = 0;
}

bool WindowPainter::EnsureCanvas(int width, int height) {
  if (canvas_ && width == canvasWidth_ && height == canvasHeight_) return true;
  FreeCanvas();
  const int stridePixels = RoundUp(width, kPixelGroup);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = stridePixels;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  canvas_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  canvasDc_ = CreateCompatibleDC(nullptr);
  if (!canvas_ || !canvasDc_ || !bits) {
    FreeCanvas();
    return false;
  }
  canvasOld_ = SelectObject(canvasDc_, canvas_);
  canvasBits_ = static_cast<uint8_t*>(bits);
  canvasWidth_ = width;
  canvasHeight_ = height;
  canvasStride_ = stridePixels * 4;
  return true;
}

WindowPainter::Planes WindowPainter::Reduce(const AVFrame& picture, int width, int height) {
  Planes planes;
  for (int i = 0; i < 4; ++i) {
    planes.data[i] = picture.data[i];
    planes.linesize[i] = picture.linesize[i];
  }
  planes.width = picture.width;
  planes.height = picture.height;
  planes.format = static_cast<AVPixelFormat>(picture.format);
  if (!IsPlanar420(picture.format)) return planes;
  for (size_t set = 0; planes.width / 2 >= width && planes.height / 2 >= height && planes.width % 4 == 0 &&
                       planes.height % 4 == 0;
       set = 1 - set) {
    const int halfWidth = planes.width / 2, halfHeight = planes.height / 2;
    // The first halving leaves the 4:2:0 chroma as it is: it already has the
    // halved picture's size, which is then 4:4:4.
    const size_t halvedPlanes = IsPlanar420(planes.format) ? 1 : 3;
    PlaneSet& target = halved_[set];
    for (size_t i = 0; i < halvedPlanes; ++i) {
      const int stride = RoundUp(halfWidth, kPixelGroup * 2);
      uint8_t* halvedPlane = target.Plane(i, static_cast<size_t>(stride) * halfHeight + kReadSlack);
      // Whole groups of pixels where the source's rows are long enough: the
      // library halves the odd pixels at a row's end much more slowly.
      const int halved = 2 * stride <= planes.linesize[i] ? stride : halfWidth;
      HalvePlane(planes.data[i], planes.linesize[i], halved, halfHeight, halvedPlane, stride);
      planes.data[i] = halvedPlane;
      planes.linesize[i] = stride;
    }
    planes.width = halfWidth;
    planes.height = halfHeight;
    planes.format = IsFullRange(planes.format) ? AV_PIX_FMT_YUVJ444P : AV_PIX_FMT_YUV444P;
  }
  return planes;
}

WindowPainter::Planes WindowPainter::Shown(const Planes& source, int width, int height) {
  Planes shown = source;
  if (IsPlanarYuv(source.format) && Fits(source.width, width) &&
      Fits(source.height, height)) {
    const int left = (source.width - width) / 4 * 2, top = (source.height - height) / 4 * 2;
    const int shift = ChromaShift(source.format);
    shown.data[0] += static_cast<ptrdiff_t>(top) * source.linesize[0] + left;
    for (int i = 1; i < 3; ++i) {
      shown.data[i] += static_cast<ptrdiff_t>(top >> shift) * source.linesize[i] + (left >> shift);
    }
    shown.width = width;
    shown.height = height;
  }
  return shown;
}

// 4:2:0 and 4:4:4 pictures are converted by libyuv, which writes exactly the
// row; anything else is scaled by libswscale.
bool WindowPainter::UsesSwscale(const Planes& shown) { return !IsPlanarYuv(shown.format); }

bool WindowPainter::ConvertPlanes(const Planes& shown, uint8_t* pixels, ptrdiff_t stride) {
  const auto convert = IsPlanar420(shown.format)
                           ? (IsFullRange(shown.format) ? libyuv::J420ToARGB : libyuv::I420ToARGB)
                           : (IsFullRange(shown.format) ? libyuv::J444ToARGB : libyuv::I444ToARGB);
  return convert(shown.data[0], shown.linesize[0], shown.data[1], shown.linesize[1], shown.data[2], shown.linesize[2],
                 pixels, static_cast<int>(stride), shown.width, shown.height) == 0;
}

// A picture taller than the window has its planes' rows scaled to the
// window's height first: rows are scaled cheaply, and the conversion then
// runs over fewer pixels.
WindowPainter::Planes WindowPainter::ScaleRows(const Planes& shown, int height) {
  if (height >= shown.height) return shown;
  Planes scaled = shown;
  scaled.height = height;
  const int shift = ChromaShift(shown.format);
  for (size_t i = 0; i < 3; ++i) {
    const int width = i == 0 ? shown.width : (shown.width + shift) >> shift;
    const int sourceHeight = i == 0 ? shown.height : (shown.height + shift) >> shift;
    const int targetHeight = i == 0 ? height : (height + shift) >> shift;
    uint8_t* plane = rowScaled_.Plane(i, static_cast<size_t>(width) * static_cast<size_t>(targetHeight));
    libyuv::ScalePlane(shown.data[i], shown.linesize[i], width, sourceHeight, plane, width, width, targetHeight,
                       libyuv::kFilterBilinear);
    scaled.data[i] = plane;
    scaled.linesize[i] = width;
  }
  return scaled;
}

// A picture of another size than the window's is converted at its own width
// (its rows already brought to the window's height where it was taller) and
// its pixels then scaled into the window: several times cheaper than
// libswscale's, and cheaper than libyuv's scaling of the planes' columns.
bool WindowPainter::ConvertAndScale(const Planes& picture, int width, int height, uint8_t* pixels, ptrdiff_t stride) {
  const Planes shown = ScaleRows(picture, height);
  const int convertedStride = shown.width * 4;
  const size_t bytes = static_cast<size_t>(convertedStride) * static_cast<size_t>(shown.height);
  if (convertedBytes_ < bytes) {
    converted_ = std::make_unique_for_overwrite<uint8_t[]>(bytes);  // the conversion writes it before it is read
    convertedBytes_ = bytes;
  }
  return ConvertPlanes(shown, converted_.get(), convertedStride) &&
         libyuv::ARGBScale(converted_.get(), convertedStride, shown.width, shown.height, pixels,
                           static_cast<int>(stride), width, height, libyuv::kFilterBilinear) == 0;
}

bool WindowPainter::Convert(const Planes& shown, int width, int height, uint8_t* pixels, ptrdiff_t stride) {
  if (!UsesSwscale(shown)) {
    if (shown.width == width && shown.height == height) return ConvertPlanes(shown, pixels, stride);
    return ConvertAndScale(shown, width, height, pixels, stride);
  }
  scaler_ = sws_getCachedContext(scaler_, shown.width, shown.height, shown.format, width, height, AV_PIX_FMT_BGRA,
                                 SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  if (scalerOwner_.get() != scaler_) {
    (void)scalerOwner_.release();  // sws_getCachedContext already freed the old one
    scalerOwner_.reset(scaler_);
  }
  if (!scaler_) return false;
  uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
  int strides[4] = {static_cast<int>(stride), 0, 0, 0};
  return sws_scale(scaler_, shown.data, shown.linesize, 0, shown.height, planes, strides) == height;
}

// Straight into the window's pixels where its clipping allows; the canvas is
// then no longer needed.
bool WindowPainter::ConvertIntoWindow(HDC hdc, const Planes& shown, int width, int height) {
  const int slack = UsesSwscale(shown) ? RoundUp(width, kPixelGroup) - width : 0;
  const bool done = qw::WriteDcPixels(hdc, width, height, slack, [&](uint8_t* pixels, ptrdiff_t stride) {
    return Convert(shown, width, height, pixels, stride);
  });
  if (done) FreeCanvas();
  return done;
}

void WindowPainter::DrawOsd(HDC hdc, const DisplayTarget& target, const AVFrame& picture, int width, int height) {
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  for (const OsdLine& line : target.osd) {
    if (line.text.empty()) continue;
    SetTextColor(hdc, line.colour);
    TextOutW(hdc, line.x * width / picture.width, line.y * height / picture.height, line.text.c_str(),
             static_cast<int>(line.text.size()));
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
  const Planes shown = Shown(Reduce(picture, width, height), width, height);
  HDC hdc = GetDC(target.window);
  if (!hdc) return;
  if (!ConvertIntoWindow(hdc, shown, width, height)) {
    if (!EnsureCanvas(width, height) || !Convert(shown, width, height, canvasBits_, canvasStride_)) {
      ReleaseDC(target.window, hdc);
      return;
    }
    BitBlt(hdc, 0, 0, width, height, canvasDc_, 0, 0, SRCCOPY);
  }
  if (target.callback) target.callback(hdc, picture.width, picture.height, frameType, stamp, width, height, target.user);
  DrawOsd(hdc, target, picture, width, height);
  ReleaseDC(target.window, hdc);
}

}  // namespace framix
