#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "PlaneHalving.h"

namespace {

// Rows of every width around the sixteen-pixel groups, with bytes at both
// ends of the range, give each pixel the rounded mean of its 2x2 block.
TEST(PlaneHalving, EveryPixelIsTheRoundedMeanOfItsBlock) {
  std::mt19937 random(7);
  for (int width = 0; width <= 50; ++width) {
    SCOPED_TRACE(width);
    std::vector<uint8_t> top(2 * static_cast<size_t>(width) + 1), bottom(top.size());
    for (size_t i = 0; i < top.size(); ++i) {
      top[i] = i % 5 == 0 ? 255 : static_cast<uint8_t>(random());
      bottom[i] = i % 7 == 0 ? 0 : static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> out(static_cast<size_t>(width) + 1, 0xAB);
    framix::HalveRow(top.data(), bottom.data(), width, out.data());
    for (int x = 0; x < width; ++x) {
      const int sum = top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1];
      ASSERT_EQ(out[static_cast<size_t>(x)], (sum + 2) / 4) << "pixel " << x;
    }
    EXPECT_EQ(out.back(), 0xAB) << "nothing written past the row";
  }
}

// The library halves in place: each result row lies before the rows it is
// made of.
TEST(PlaneHalving, APlaneHalvesInPlace) {
  constexpr int kWidth = 40, kHeight = 6;
  std::vector<uint8_t> plane(kWidth * kHeight);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * 37);
  const std::vector<uint8_t> source = plane;
  framix::HalvePlane(plane.data(), kWidth, kWidth / 2, kHeight / 2, plane.data(), kWidth / 2);
  for (int y = 0; y < kHeight / 2; ++y) {
    for (int x = 0; x < kWidth / 2; ++x) {
      const auto at = [&](int row, int column) { return source[static_cast<size_t>(row * kWidth + column)]; };
      const int sum = at(2 * y, 2 * x) + at(2 * y, 2 * x + 1) + at(2 * y + 1, 2 * x) + at(2 * y + 1, 2 * x + 1);
      ASSERT_EQ(plane[static_cast<size_t>(y * kWidth / 2 + x)], (sum + 2) / 4) << x << "," << y;
    }
  }
}

}  // namespace
