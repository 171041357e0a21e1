#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "PlaneHalving.h"

namespace {

// Planes of every width around the library's groups of pixels, with bytes at
// both ends of the range and rows longer than the pixels halved, give each
// pixel the rounded mean of its 2x2 block and leave the rest of the target's
// rows alone.
TEST(PlaneHalving, EveryPixelIsTheRoundedMeanOfItsBlock) {
  constexpr int kHeight = 3, kPad = 5;
  std::mt19937 random(7);
  for (int width = 1; width <= 70; ++width) {
    SCOPED_TRACE(width);
    const int sourceStride = 2 * width + kPad, targetStride = width + kPad;
    std::vector<uint8_t> source(static_cast<size_t>(sourceStride) * 2 * kHeight);
    for (size_t i = 0; i < source.size(); ++i) {
      source[i] = i % 5 == 0 ? 255 : i % 7 == 0 ? 0 : static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> target(static_cast<size_t>(targetStride) * kHeight, 0xAB);
    framix::HalvePlane(source.data(), sourceStride, width, kHeight, target.data(), targetStride);
    const auto at = [&](int row, int column) { return source[static_cast<size_t>(row * sourceStride + column)]; };
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < width; ++x) {
        const int sum = at(2 * y, 2 * x) + at(2 * y, 2 * x + 1) + at(2 * y + 1, 2 * x) + at(2 * y + 1, 2 * x + 1);
        ASSERT_EQ(target[static_cast<size_t>(y * targetStride + x)], (sum + 2) / 4) << x << "," << y;
      }
      for (int x = width; x < targetStride; ++x) {
        ASSERT_EQ(target[static_cast<size_t>(y * targetStride + x)], 0xAB) << "written past the row at " << x;
      }
    }
  }
}

}  // namespace
