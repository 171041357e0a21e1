// A pen: style, width and colour.
#pragma once

#include "GdiObject.h"

namespace qw::gdi {

class Pen : public GdiObject {
 public:
  explicit Pen(const LOGPEN& pen) : GdiObject(OBJ_PEN), pen_(pen) {}
  const LOGPEN& Log() const { return pen_; }
  int Style() const { return static_cast<int>(pen_.lopnStyle & PS_STYLE_MASK); }
  int Width() const { return pen_.lopnWidth.x < 1 ? 1 : pen_.lopnWidth.x; }
  bool IsNull() const { return Style() == PS_NULL; }

 private:
  LOGPEN pen_;
};

}  // namespace qw::gdi
