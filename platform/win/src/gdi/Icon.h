// An icon or cursor: straight-alpha pixels and a hotspot.
#pragma once

#include <vector>

#include "GdiObject.h"

namespace qw::gdi {

class Icon : public GdiObject {
 public:
  // The GDI type is 0, so GetObjectW returns 0 for an icon; Lookup<Icon> finds it by class
  // instead.
  Icon(int width, int height, std::vector<uint32_t> argb, bool isCursor, int hotX, int hotY)
      : GdiObject(0), width_(width), height_(height), argb_(std::move(argb)), cursor_(isCursor), hotX_(hotX),
        hotY_(hotY) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The reference is valid only while the icon lives, so keep the shared pointer from Lookup while
  // using it.
  const std::vector<uint32_t>& Argb() const { return argb_; }
  bool IsCursor() const { return cursor_; }
  int HotX() const { return hotX_; }
  int HotY() const { return hotY_; }

 private:
  int width_;
  int height_;
  std::vector<uint32_t> argb_;
  bool cursor_;
  int hotX_;
  int hotY_;
};

}  // namespace qw::gdi
