// The motion-detection record of one camera channel: the area masks of grid
// rows 0 to 8 (column c is bit 10 - c), detection on or off, sensitivity.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct MotionParam {
  enum { kRows = 9, kOnWord = 9, kSensitivityWord = 10, kWords = 11 };
  uint32_t words[kWords];
};
#pragma pack(pop)
static_assert(sizeof(MotionParam) == 44, "MotionParam is 44 bytes");
