#include "ColorAdjust.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace framix {

ColorParams ClampColorParams(const ColorParams& params) {
  ColorParams clamped;
  clamped.brightness = std::clamp(params.brightness, kBrightnessMin, kBrightnessMax);
  clamped.contrast = std::clamp(params.contrast, kContrastMin, kContrastMax);
  clamped.saturation = std::clamp(params.saturation, kSaturationMin, kSaturationMax);
  clamped.hue = std::clamp(params.hue, kHueMin, kHueMax);
  return clamped;
}

void ColorAdjust::Set(const ColorParams& params) {
  params_ = ClampColorParams(params);
  const double gain = 1.0 + params_.contrast / 100.0;
  const double offset = params_.brightness * 1.28;
  for (int y = 0; y < 256; ++y) {
    const double value = (y - 128) * gain + 128 + offset;
    luma_[y] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  }
  const double radians = params_.hue * M_PI / 180.0;
  const double scale = 1.0 + params_.saturation / 100.0;
  cosQ12_ = static_cast<int>(std::lround(std::cos(radians) * scale * 4096));
  sinQ12_ = static_cast<int>(std::lround(std::sin(radians) * scale * 4096));
}

void ColorAdjust::Apply(AVFrame& frame) const {
  if (params_.IsNeutral()) return;
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  if (!desc || desc->nb_components < 3 || (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) ||
      !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || desc->comp[0].depth != 8) {
    return;
  }
  for (int y = 0; y < frame.height; ++y) {
    uint8_t* row = frame.data[0] + static_cast<ptrdiff_t>(y) * frame.linesize[0];
    for (int x = 0; x < frame.width; ++x) row[x] = luma_[row[x]];
  }
  if (params_.saturation == 0 && params_.hue == 0) return;
  const int chromaWidth = AV_CEIL_RSHIFT(frame.width, desc->log2_chroma_w);
  const int chromaHeight = AV_CEIL_RSHIFT(frame.height, desc->log2_chroma_h);
  for (int y = 0; y < chromaHeight; ++y) {
    uint8_t* u = frame.data[1] + static_cast<ptrdiff_t>(y) * frame.linesize[1];
    uint8_t* v = frame.data[2] + static_cast<ptrdiff_t>(y) * frame.linesize[2];
    for (int x = 0; x < chromaWidth; ++x) {
      const int cu = u[x] - 128, cv = v[x] - 128;
      u[x] = static_cast<uint8_t>(std::clamp(((cu * cosQ12_ - cv * sinQ12_) >> 12) + 128, 0, 255));
      v[x] = static_cast<uint8_t>(std::clamp(((cu * sinQ12_ + cv * cosQ12_) >> 12) + 128, 0, 255));
    }
  }
}

}  // namespace framix
