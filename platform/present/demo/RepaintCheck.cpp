// qorvi-repaint-check --window XID --out PREFIX [--mask X,Y,W,H]... [--wait-ms N] [--settle-ms N]
// Shows whether a window's picture on the X display is what the window draws
// when it paints itself whole: a pane left unpainted after a switch keeps the
// old picture on the screen until something makes it paint again.
//
// The screen is read until it holds still outside the masks (moving content:
// a clock, vehicles on a map, video), for --settle-ms when given: a window
// that lays itself out in steps (a slow build after a resize) may pause
// between them. Then the X server is asked to expose
// the whole window (XClearArea with exposures), which is what it does when a
// menu or a dialog over the window goes away; the presenter turns an expose
// into RedrawWindow(RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN) of that
// area, so the window and each of its children paint themselves again from
// nothing, whatever the program itself thinks is still valid. Once the screen holds still again,
// the two pictures are compared outside the masks in small squares; a
// square differs when more than a few of its pixels differ by more than a
// little (text smoothing and rounding may move a pixel, a stale pane moves
// whole lines).
//
// PREFIX.png gets the repainted screen; when they differ, PREFIX-before.png
// gets the screen before, and PREFIX-diff.png the repainted screen, dimmed,
// with the differing pixels in red and the masks in grey.
// Exit status: 0 the same, 1 different, 2 the screen never held still or
// the arguments were wrong.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qw/ImageCodec.h"
#include "qw/Paths.h"

namespace {

constexpr int kSquare = 16;          // side of a compared square, in pixels
constexpr int kChannelFuzz = 24;     // a pixel differs when a channel moves more than this
constexpr int kPixelsPerSquare = 8;  // a square differs when more of its pixels differ
constexpr int kStillPollMs = 300;
constexpr int kStillLimitMs = 15000;
constexpr int kAttempts = 5;  // readings after the repaint before a difference counts

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct Options {
  Window window = 0;
  std::string out;
  std::vector<Box> masks;
  int waitMs = 1500;
  int settleMs = kStillPollMs;
};

bool ParseBox(const char* text, Box& box) {
  return std::sscanf(text, "%d,%d,%d,%d", &box.x, &box.y, &box.width, &box.height) == 4 && box.width >= 0 &&
         box.height >= 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--window") {
      options.window = static_cast<Window>(std::strtoul(value, nullptr, 0));
    } else if (name == "--out") {
      options.out = value;
    } else if (name == "--wait-ms") {
      options.waitMs = std::atoi(value);
    } else if (name == "--settle-ms") {
      options.settleMs = std::max(kStillPollMs, std::atoi(value));
    } else if (name == "--mask") {
      Box box;
      if (!ParseBox(value, box)) return false;
      options.masks.push_back(box);
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && options.window != 0 && !options.out.empty();
}

qw::ArgbImage ReadScreen(Display* display) {
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  qw::ArgbImage picture = qw::ArgbImage::Filled(width, height, 0);
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return picture;
  const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = plain ? row[x] : XGetPixel(image, x, y);
      picture.At(x, y) = 0xFF000000u | static_cast<uint32_t>(pixel & 0xFFFFFFu);
    }
  }
  XDestroyImage(image);
  return picture;
}

bool Masked(const std::vector<Box>& masks, int x, int y) {
  for (const Box& mask : masks) {
    if (mask.Holds(x, y)) return true;
  }
  return false;
}

bool PixelsDiffer(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > kChannelFuzz) return true;
  }
  return false;
}

// The squares in which the two pictures differ, outside the masks.
std::vector<Box> DifferingSquares(const qw::ArgbImage& a, const qw::ArgbImage& b, const std::vector<Box>& masks) {
  std::vector<Box> squares;
  for (int top = 0; top < a.height; top += kSquare) {
    for (int left = 0; left < a.width; left += kSquare) {
      const Box square{left, top, std::min(kSquare, a.width - left), std::min(kSquare, a.height - top)};
      int differing = 0;
      for (int y = square.y; y < square.y + square.height; ++y) {
        for (int x = square.x; x < square.x + square.width; ++x) {
          if (!Masked(masks, x, y) && PixelsDiffer(a.At(x, y), b.At(x, y))) ++differing;
        }
      }
      if (differing > kPixelsPerSquare) squares.push_back(square);
    }
  }
  return squares;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The screen once every reading for `settleMs` agrees with the first of
// them outside the masks.
bool ReadStillScreen(Display* display, const std::vector<Box>& masks, int settleMs, qw::ArgbImage& still) {
  qw::ArgbImage first = ReadScreen(display);
  int stillMs = 0;
  for (int waited = 0; waited < kStillLimitMs + settleMs; waited += kStillPollMs) {
    Sleep(kStillPollMs);
    qw::ArgbImage now = ReadScreen(display);
    if (DifferingSquares(first, now, masks).empty()) {
      stillMs += kStillPollMs;
    } else {
      first = std::move(now);
      stillMs = 0;
    }
    if (stillMs >= settleMs) {
      still = std::move(now);
      return true;
    }
  }
  return false;
}

// The server sends `target` an expose of its whole area, as when a window
// over it goes away; the pointer stays where it is, so no hover changes.
bool ExposeWhole(Display* display, Window target) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, target, &attributes)) return false;
  XClearArea(display, target, 0, 0, 0, 0, True);
  XSync(display, False);
  return true;
}

qw::ArgbImage DiffPicture(const qw::ArgbImage& before, const qw::ArgbImage& after, const std::vector<Box>& masks) {
  qw::ArgbImage diff = after;
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      uint32_t& pixel = diff.At(x, y);
      if (Masked(masks, x, y)) {
        pixel = 0xFF808080u;
      } else if (PixelsDiffer(before.At(x, y), after.At(x, y))) {
        pixel = 0xFFFF0000u;
      } else {
        pixel = 0xFF000000u | ((pixel >> 2) & 0x3F3F3Fu);
      }
    }
  }
  return diff;
}

bool Write(const std::string& path, const qw::ArgbImage& picture) {
  if (qw::WriteImageFile(qw::Utf8ToWide(path), qw::EncodePng(picture))) return true;
  std::fprintf(stderr, "qorvi-repaint-check: %s could not be written\n", path.c_str());
  return false;
}

void Describe(const std::vector<Box>& squares) {
  Box whole{squares.front().x, squares.front().y, 0, 0};
  int right = whole.x, bottom = whole.y;
  for (const Box& square : squares) {
    whole.x = std::min(whole.x, square.x);
    whole.y = std::min(whole.y, square.y);
    right = std::max(right, square.x + square.width);
    bottom = std::max(bottom, square.y + square.height);
  }
  std::fprintf(stderr, "qorvi-repaint-check: %zu squares of %d pixels differ, within %dx%d at %d,%d\n",
               squares.size(), kSquare, right - whole.x, bottom - whole.y, whole.x, whole.y);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: qorvi-repaint-check --window XID --out PREFIX [--mask X,Y,W,H]... [--wait-ms N] "
                 "[--settle-ms N]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "qorvi-repaint-check: no display (DISPLAY)\n");
    return 2;
  }
  qw::ArgbImage before, after;
  if (!ReadStillScreen(display, options.masks, options.settleMs, before)) {
    std::fprintf(stderr, "qorvi-repaint-check: the screen does not hold still outside the masks\n");
    return 2;
  }
  if (!ExposeWhole(display, options.window)) {
    std::fprintf(stderr, "qorvi-repaint-check: no window 0x%lx\n", options.window);
    return 2;
  }
  // The window's thread paints when its queue is empty, which may be late
  // on a slow machine: a difference counts once it has lasted.
  Sleep(options.waitMs);
  std::vector<Box> squares;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) Sleep(1000);
    if (!ReadStillScreen(display, options.masks, options.settleMs, after)) {
      std::fprintf(stderr, "qorvi-repaint-check: the screen does not hold still after the repaint\n");
      return 2;
    }
    squares = DifferingSquares(before, after, options.masks);
    if (squares.empty()) break;
  }
  XCloseDisplay(display);
  if (!Write(options.out + ".png", after)) return 2;
  if (squares.empty()) return 0;
  Describe(squares);
  Write(options.out + "-before.png", before);
  Write(options.out + "-diff.png", DiffPicture(before, after, options.masks));
  return 1;
}
