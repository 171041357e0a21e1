// Straight writes into the pixels under a device context, for a video
// renderer that converts each picture where it is shown instead of into a
// bitmap that is then copied. Only the renderer's sources include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "win/base.h"

namespace qw {

// Writes `width` x `height` pixels 0xAARRGGBB at the DC's logical point
// (0, 0): `write` gets the first row and the distance between rows in bytes,
// and may write up to `slack` pixels past the end of each row. The surface is
// locked meanwhile, and every pixel outside the DC's clipping (the window's
// visible area and any clip region selected) is put back before the lock is
// released, so the result is that of a clipped BitBlt. False, with nothing
// written, when the DC maps logical units other than one to one, the area
// with its slack leaves the surface or more than a sixteenth of it is
// clipped away; also when `write` returns false.
__attribute__((visibility("default"))) bool WriteDcPixels(
    HDC hdc, int width, int height, int slack, const std::function<bool(uint8_t* pixels, ptrdiff_t stride)>& write);

}  // namespace qw
