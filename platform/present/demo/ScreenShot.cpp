// qorvi-screenshot screen.png [X,Y,W,H]
// Writes what the X display ($DISPLAY) shows, the whole screen or the part
// given, as a PNG: the by-hand check keeps what a person would have seen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>

#include "qw/ImageCodec.h"
#include "qw/Paths.h"

int main(int argc, char** argv) {
  int left = 0, top = 0, width = 0, height = 0;
  // A given part needs four numbers, an origin that is not negative and a size above zero:
  // "10,20,300,200" passes, "10,20,0,200" gets the usage.
  if ((argc != 2 && argc != 3) ||
      (argc == 3 && (std::sscanf(argv[2], "%d,%d,%d,%d", &left, &top, &width, &height) != 4 || left < 0 ||
                     top < 0 || width <= 0 || height <= 0))) {
    std::fprintf(stderr, "usage: qorvi-screenshot screen.png [X,Y,W,H]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "qorvi-screenshot: no display (DISPLAY)\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  if (argc == 2) {
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
  }
  // The root window's image takes in the windows visible on it. For the whole screen, `left` and
  // `top` are still 0.
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) {
    XCloseDisplay(display);
    std::fprintf(stderr, "qorvi-screenshot: the screen could not be read\n");
    return 1;
  }
  qw::ArgbImage picture = qw::ArgbImage::Filled(width, height, 0);
  for (int y = 0; y < height; ++y) {
    // XGetPixel copes with the image's depth and byte order. The low 24 bits are kept and the
    // alpha is set to opaque: 0x001E3CDC becomes 0xFF1E3CDC. Indices start at 0 because the image
    // already begins at `left`, `top`.
    for (int x = 0; x < width; ++x) picture.At(x, y) = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
  }
  // The pixels are copied by now, so the image and the connection can go before the file is
  // written.
  XDestroyImage(image);
  XCloseDisplay(display);
  if (!qw::WriteImageFile(qw::Utf8ToWide(argv[1]), qw::EncodePng(picture))) {
    std::fprintf(stderr, "qorvi-screenshot: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
