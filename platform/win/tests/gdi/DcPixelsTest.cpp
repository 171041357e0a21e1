#include <cstdint>

#include "GdiCanvas.h"
#include "win/dcpixels.h"

namespace {

constexpr COLORREF kPaperWhite = RGB(255, 255, 255);
constexpr COLORREF kInkRed = RGB(255, 0, 0);

// Fills `width` + `slack` pixels of each of `height` rows with red.
bool FillWithInk(uint8_t* pixels, ptrdiff_t stride, int width, int height, int slack) {
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
    for (int x = 0; x < width + slack; ++x) row[x] = 0xFFFF0000u;
  }
  return true;
}

// Writes land where the DC's origin puts them; what the clipping leaves
// out, and the slack past each row, keep their pixels; a write that would
// leave the surface or lose too much to the clipping is refused untouched.
TEST(DcPixels, WritesWhereTheDcDrawsAndKeepsWhatItsClippingLeavesOut) {
  struct Case {
    const char* name;
    POINT origin;
    int width, height, slack;
    bool roundClip, halfClip;
    bool written;
    POINT red[2], white[2];
  } cases[] = {
      {"plain", {0, 0}, 20, 10, 0, false, false, true, {{0, 0}, {19, 9}}, {{20, 0}, {0, 10}}},
      {"origin moved", {5, 6}, 20, 10, 0, false, false, true, {{5, 6}, {24, 15}}, {{4, 6}, {25, 15}}},
      {"slack kept", {0, 0}, 20, 10, 4, false, false, true, {{19, 0}, {19, 9}}, {{20, 0}, {23, 9}}},
      {"rounded corners", {0, 0}, 40, 30, 0, true, false, true, {{20, 15}, {38, 15}}, {{0, 0}, {39, 29}}},
      {"half clipped", {0, 0}, 40, 30, 0, false, true, false, {}, {{0, 0}, {39, 29}}},
      {"past the surface", {0, 0}, 38, 10, 4, false, false, false, {}, {{0, 0}, {37, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdiCanvas canvas(40, 30);
    SetViewportOrgEx(canvas.dc(), c.origin.x, c.origin.y, nullptr);
    HRGN clip = nullptr;
    if (c.roundClip) clip = CreateRoundRectRgn(0, 0, 40, 30, 9, 9);
    if (c.halfClip) clip = CreateRectRgn(0, 0, 20, 30);
    if (clip != nullptr) SelectClipRgn(canvas.dc(), clip);
    const bool written = qw::WriteDcPixels(canvas.dc(), c.width, c.height, c.slack,
                                           [&](uint8_t* pixels, ptrdiff_t stride) {
                                             return FillWithInk(pixels, stride, c.width, c.height, c.slack);
                                           });
    SelectClipRgn(canvas.dc(), nullptr);
    SetViewportOrgEx(canvas.dc(), 0, 0, nullptr);
    if (clip != nullptr) DeleteObject(clip);
    EXPECT_EQ(written, c.written);
    if (c.written) {
      for (const POINT& p : c.red) EXPECT_EQ(canvas.At(p.x, p.y), kInkRed) << p.x << "," << p.y;
    } else {
      EXPECT_EQ(canvas.Count(RECT{0, 0, 40, 30}, kPaperWhite), 40 * 30);
    }
    for (const POINT& p : c.white) EXPECT_EQ(canvas.At(p.x, p.y), kPaperWhite) << p.x << "," << p.y;
  }
}

// A refusal by the writer is reported, and the clipped pixels it wrote over
// are put back all the same.
TEST(DcPixels, AFailedWriteStillKeepsTheClippedPixels) {
  GdiCanvas canvas(40, 30);
  const HRGN clip = CreateRectRgn(0, 0, 38, 30);
  SelectClipRgn(canvas.dc(), clip);
  EXPECT_FALSE(qw::WriteDcPixels(canvas.dc(), 40, 30, 0, [](uint8_t* pixels, ptrdiff_t stride) {
    FillWithInk(pixels, stride, 40, 30, 0);
    return false;
  }));
  SelectClipRgn(canvas.dc(), nullptr);
  DeleteObject(clip);
  EXPECT_EQ(canvas.At(37, 5), kInkRed);
  EXPECT_EQ(canvas.Count(RECT{38, 0, 40, 30}, kPaperWhite), 2 * 30);
}

}  // namespace
