#include "gdiplus.h"

namespace Gdiplus {

Status ImageAttributes::SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType) {
  hasColorKey_ = true;
  keyLow_ = colorLow;
  keyHigh_ = colorHigh;
  return Ok;
}

Status ImageAttributes::ClearColorKey(ColorAdjustType) {
  hasColorKey_ = false;
  return Ok;
}

Status ImageAttributes::SetWrapMode(WrapMode wrap, const Color&, BOOL) {
  wrap_ = wrap;
  return Ok;
}

Status SolidBrush::GetColor(Color* color) const {
  if (!color) return InvalidParameter;
  *color = color_;
  return Ok;
}

Status SolidBrush::SetColor(const Color& color) {
  color_ = color;
  return Ok;
}

}  // namespace Gdiplus
