// Brightness, contrast, saturation and hue applied to YUV pictures.
#pragma once

#include <array>
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

namespace framix {

struct ColorParams {
  int brightness = 0;  // -100..100
  int contrast = 0;    // -100..100
  int saturation = 0;  // 0..100
  int hue = 0;         // -180..180 degrees
  bool IsNeutral() const { return brightness == 0 && contrast == 0 && saturation == 0 && hue == 0; }
};

constexpr int kBrightnessMin = -100, kBrightnessMax = 100;
constexpr int kContrastMin = -100, kContrastMax = 100;
constexpr int kSaturationMin = 0, kSaturationMax = 100;
constexpr int kHueMin = -180, kHueMax = 180;

ColorParams ClampColorParams(const ColorParams& params);

class ColorAdjust {
 public:
  void Set(const ColorParams& params);
  // Changes the planar 8-bit YUV picture in place; others are left alone.
  void Apply(AVFrame& frame) const;
  bool IsNeutral() const { return params_.IsNeutral(); }

 private:
  ColorParams params_;
  std::array<uint8_t, 256> luma_{};
  int cosQ12_ = 4096, sinQ12_ = 0;  // hue rotation times saturation, 12-bit fixed point
};

}  // namespace framix
