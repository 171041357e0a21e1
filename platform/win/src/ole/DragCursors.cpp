/*
 * Draws the drag cursors pixel by pixel and hands out the one that fits a drop effect. Canvas is
 * the shared 32 by 32 surface: the arrows are stamped on it from text art, the barred circle is
 * computed from distances, and Cursor turns the pixels into a handle. DragEffectCursor makes all
 * four on its first call and keeps them, so callers share the handles and must not destroy them.
 */
#include "DragCursors.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "qw/GdiBitmap.h"

namespace qw::ole {
namespace {

constexpr int kSize = 32;
constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// 'X' black, '.' white, anything else clear; the tip is the hotspot.
constexpr const char* kArrow[] = {
    "X",           "XX",          "X.X",          "X..X",         "X...X",       "X....X",
    "X.....X",     "X......X",    "X.......X",    "X........X",   "X.....XXXXX", "X..X..X",
    "X.X X..X",    "XX  X..X",    "X    X..X",    "     X..X",    "      XX",
};

// The badge beside the arrow's tail: a box of its own, with a mark in it for
// a copy or a link.
constexpr const char* kMoveBadge[] = {
    "XXXXXXXXXXX", "X.........X", "X.........X", "X.........X", "X.........X",
    "X.........X", "X.........X", "X.........X", "XXXXXXXXXXX",
};
constexpr const char* kCopyBadge[] = {
    "XXXXXXXXXXX", "X.........X", "X....X....X", "X....X....X", "X..XXXXX..X",
    "X....X....X", "X....X....X", "X.........X", "XXXXXXXXXXX",
};
constexpr const char* kLinkBadge[] = {
    "XXXXXXXXXXX", "X.........X", "X....XXXX.X", "X.....XXX.X", "X....X.XX.X",
    "X...X...X.X", "X..X......X", "X.........X", "XXXXXXXXXXX",
};
// The arrow fills rows 0 to 16, so a badge starting at row 18 stays clear of it; at 11 by 9 it
// reaches column 20 and row 26, within the canvas.
constexpr int kBadgeLeft = 10;
constexpr int kBadgeTop = 18;

class Canvas {
 public:
  Canvas() : pixels_(kSize * kSize, kClear) {}

  void Put(int x, int y, uint32_t colour) {
    // Pixels outside the canvas are dropped, so art placed too far right or down is cut off
    // instead of writing past the vector.
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) pixels_[static_cast<size_t>(y * kSize + x)] = colour;
  }

  template <size_t Rows>
  void Art(const char* const (&rows)[Rows], int left, int top) {
    for (size_t y = 0; y < Rows; ++y) {
      // Each row runs to its own terminator, so rows may differ in length. A space paints nothing
      // and keeps what was drawn before.
      for (int x = 0; rows[y][x]; ++x) {
        if (rows[y][x] == 'X') Put(left + x, top + static_cast<int>(y), kBlack);
        if (rows[y][x] == '.') Put(left + x, top + static_cast<int>(y), kWhite);
      }
    }
  }

  HCURSOR Cursor(int hotX, int hotY) const {
    return static_cast<HCURSOR>(CreateIconFromArgb(kSize, kSize, pixels_.data(), true, hotX, hotY));
  }

 private:
  std::vector<uint32_t> pixels_;
};

template <size_t Rows>
HCURSOR ArrowWithBadge(const char* const (&badge)[Rows]) {
  Canvas canvas;
  canvas.Art(kArrow, 0, 0);
  canvas.Art(badge, kBadgeLeft, kBadgeTop);
  return canvas.Cursor(0, 0);
}

// A black ring barred from top left to bottom right, edged in white so it
// shows on dark and light alike; the hotspot is its centre.
HCURSOR NoDropCursor() {
  // Pixel centres lie at x + 0.5, so pixel 10 sits exactly on the centre, which makes (10, 10) the
  // true hotspot.
  constexpr double kCentre = 10.5;
  constexpr double kRadius = 8.5;
  Canvas canvas;
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 22; ++x) {
      const double dx = x + 0.5 - kCentre;
      const double dy = y + 0.5 - kCentre;
      const double distance = std::sqrt(dx * dx + dy * dy);
      // Distance from the diagonal where dx equals dy. Pixel (11, 10) is about 0.71 away and
      // black; (12, 10) is about 1.41 away, beyond 1.2 but within 2.2, and white.
      const double fromBar = std::fabs(dx - dy) / std::sqrt(2.0);
      const bool ring = distance >= kRadius - 2.0 && distance <= kRadius;
      const bool bar = distance < kRadius && fromBar <= 1.2;
      if (ring || bar) {
        canvas.Put(x, y, kBlack);
      } else if (distance <= kRadius + 1.0 && (distance >= kRadius - 3.0 || fromBar <= 2.2)) {
        canvas.Put(x, y, kWhite);
      }
    }
  }
  return canvas.Cursor(10, 10);
}

}  // namespace

HCURSOR DragEffectCursor(DWORD effect) {
  static const HCURSOR none = NoDropCursor();
  static const HCURSOR move = ArrowWithBadge(kMoveBadge);
  static const HCURSOR copy = ArrowWithBadge(kCopyBadge);
  static const HCURSOR link = ArrowWithBadge(kLinkBadge);
  // The bits are tested in a fixed order, so an effect with both move and copy set shows the move
  // cursor.
  if (effect & DROPEFFECT_MOVE) return move;
  if (effect & DROPEFFECT_COPY) return copy;
  if (effect & DROPEFFECT_LINK) return link;
  return none;
}

}  // namespace qw::ole
