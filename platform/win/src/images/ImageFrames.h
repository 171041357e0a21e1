// What a GDI+ image holds: its decoded frames, the active one, and the rows
// handed out by LockBits.
#pragma once

#include <vector>

#include "qw/ImageCodec.h"

namespace qw {

struct LockedArea {
  bool active = false;
  bool writeBack = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rows;
};

struct ImageFrames {
  DecodedImage picture;
  size_t active = 0;
  LockedArea lock;

  ArgbImage& Current() { return picture.frames[active]; }
  const ArgbImage& Current() const { return picture.frames[active]; }
};

}  // namespace qw
