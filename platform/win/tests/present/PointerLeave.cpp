/*
 * Each call opens its own connection to the display that DISPLAY names and sends the window one
 * hand-filled LeaveNotify.
 */
#include "PointerLeave.h"

#include <X11/Xlib.h>

bool SendPointerLeave(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  XCrossingEvent& crossing = event.xcrossing;
  crossing.type = LeaveNotify;
  crossing.display = display;
  crossing.window = window;
  crossing.root = DefaultRootWindow(display);
  crossing.mode = NotifyNormal;
  crossing.detail = NotifyNonlinear;
  crossing.same_screen = True;
  const bool sent = XSendEvent(display, window, False, LeaveWindowMask, &event) != 0;
  // Returns once the server has handled the request, so the connection can be closed.
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}
