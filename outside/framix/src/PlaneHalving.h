// Halving a picture plane: each pixel of the result is the rounded mean of
// a 2x2 block of the source.
#pragma once

#include <libyuv/scale.h>

#include <cstdint>

namespace framix {

// `width` x `height` is the size of the result; source and target must not overlap.
inline void HalvePlane(const uint8_t* source, int sourceStride, int width, int height, uint8_t* target,
                       int targetStride) {
  libyuv::ScalePlane(source, sourceStride, 2 * width, 2 * height, target, targetStride, width, height,
                     libyuv::kFilterBox);
}

}  // namespace framix
