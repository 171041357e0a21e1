// The colour values of a cell's video as the colour windows keep them.
#pragma once

#include <cstdint>

struct ColorParams {
  int32_t hidden = 0;
  int32_t brightness = 0;
  int32_t contrast = 0;
  int32_t hue = 0;
  uint8_t saturation = 0;

  bool operator==(const ColorParams&) const = default;
};
