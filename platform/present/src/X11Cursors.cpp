#include "X11Cursors.h"

#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "qw/GdiBitmap.h"

#include <windows.h>

namespace qw::present {

namespace {

struct CursorPair {
  LPCWSTR id;
  unsigned int shape;
};

const CursorPair kCursors[] = {
    {IDC_ARROW, XC_left_ptr},     {IDC_IBEAM, XC_xterm},          {IDC_WAIT, XC_watch},
    {IDC_CROSS, XC_crosshair},    {IDC_UPARROW, XC_sb_up_arrow},  {IDC_SIZENWSE, XC_bottom_right_corner},
    {IDC_SIZENESW, XC_bottom_left_corner}, {IDC_SIZEWE, XC_sb_h_double_arrow}, {IDC_SIZENS, XC_sb_v_double_arrow},
    {IDC_SIZEALL, XC_fleur},      {IDC_NO, XC_X_cursor},          {IDC_HAND, XC_hand2},
    {IDC_APPSTARTING, XC_watch},  {IDC_HELP, XC_question_arrow},
};

// The arrow for anything that is not a standard cursor.
unsigned int FontCursorShape(HCURSOR cursor) {
  for (const CursorPair& pair : kCursors) {
    if (cursor && LoadCursorW(nullptr, pair.id) == cursor) return pair.shape;
  }
  return XC_left_ptr;
}

bool IsDark(uint32_t argb) {
  const uint32_t red = (argb >> 16) & 0xFF;
  const uint32_t green = (argb >> 8) & 0xFF;
  const uint32_t blue = argb & 0xFF;
  return red * 299 + green * 587 + blue * 114 < 128 * 1000;
}

// A cursor's pixels as the two X bitmaps of a pixmap cursor, rows padded to
// whole bytes, least significant bit first: `source` is set where the pixel
// is dark (drawn in the foreground black, else in white), `mask` where it shows.
struct MonoCursorBits {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> source;
  std::vector<uint8_t> mask;
};

MonoCursorBits ToMonoCursorBits(const IconPixels& pixels) {
  MonoCursorBits bits{pixels.width, pixels.height, {}, {}};
  const size_t stride = static_cast<size_t>(pixels.width + 7) / 8;
  bits.source.assign(stride * static_cast<size_t>(pixels.height), 0);
  bits.mask.assign(bits.source.size(), 0);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t argb = pixels.argb[static_cast<size_t>(y * pixels.width + x)];
      const size_t at = static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8);
      const uint8_t bit = static_cast<uint8_t>(1u << (x % 8));
      if ((argb >> 24) >= 0x80) bits.mask[at] |= bit;
      if (IsDark(argb)) bits.source[at] |= bit;
    }
  }
  return bits;
}

Pixmap BitmapOf(Display* display, const std::vector<uint8_t>& bits, int width, int height) {
  return XCreateBitmapFromData(display, DefaultRootWindow(display), reinterpret_cast<const char*>(bits.data()),
                               static_cast<unsigned int>(width), static_cast<unsigned int>(height));
}

Cursor CreatePixmapCursorOf(Display* display, const IconPixels& pixels) {
  const MonoCursorBits bits = ToMonoCursorBits(pixels);
  const Pixmap source = BitmapOf(display, bits.source, bits.width, bits.height);
  const Pixmap mask = BitmapOf(display, bits.mask, bits.width, bits.height);
  XColor black{};
  XColor white{};
  white.red = white.green = white.blue = 0xFFFF;
  const unsigned int hotX = static_cast<unsigned int>(std::clamp(pixels.hotX, 0, bits.width - 1));
  const unsigned int hotY = static_cast<unsigned int>(std::clamp(pixels.hotY, 0, bits.height - 1));
  const Cursor cursor = XCreatePixmapCursor(display, source, mask, &black, &white, hotX, hotY);
  XFreePixmap(display, source);
  XFreePixmap(display, mask);
  return cursor;
}

}  // namespace

Cursor CreateXCursor(Display* display, HCURSOR cursor) {
  IconPixels pixels;
  const bool drawn = cursor && ReadIconArgb(cursor, &pixels) && pixels.width > 0 && pixels.height > 0 &&
                     pixels.argb.size() == static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height);
  return drawn ? CreatePixmapCursorOf(display, pixels) : XCreateFontCursor(display, FontCursorShape(cursor));
}

}  // namespace qw::present
