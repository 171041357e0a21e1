/*
 * Both functions use a short-lived connection of their own, and return false when the display
 * cannot be opened.
 */
#include "ShownCursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

bool WarpPointer(unsigned long window, int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // With no source window the move is unconditional, and x and y count from the target window's
  // corner.
  XWarpPointer(display, 0, window, 0, 0, 0, 0, x, y);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

bool ReadShownCursor(ShownCursor* out) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  int event = 0, error = 0;
  XFixesCursorImage* image = XFixesQueryExtension(display, &event, &error) ? XFixesGetCursorImage(display) : nullptr;
  if (image) {
    out->width = image->width;
    out->height = image->height;
    out->hotX = image->xhot;
    out->hotY = image->yhot;
    const size_t count = static_cast<size_t>(image->width) * image->height;
    out->argb.assign(count, 0);
    // XFixes hands out each pixel in an unsigned long, so they are narrowed one by one.
    for (size_t i = 0; i < count; ++i) out->argb[i] = static_cast<uint32_t>(image->pixels[i]);
    XFree(image);
  }
  XCloseDisplay(display);
  return image != nullptr;
}
