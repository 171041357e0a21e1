/*
 * Sends a press and then a release as two synthetic events over a connection of its own, with the
 * position given relative to the window.
 */
#include "WheelNotch.h"

#include <X11/Xlib.h>

#include <initializer_list>

bool SendWheelNotch(unsigned long window, int x, int y, bool up) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool sent = true;
  for (const bool press : {true, false}) {
    XEvent event{};
    XButtonEvent& button = event.xbutton;
    button.type = press ? ButtonPress : ButtonRelease;
    button.display = display;
    button.window = window;
    button.root = DefaultRootWindow(display);
    button.x = x;
    button.y = y;
    button.button = up ? Button4 : Button5;
    button.same_screen = True;
    // After a failed send the && skips the next one, so true means both events went out.
    sent = sent && XSendEvent(display, window, False, press ? ButtonPressMask : ButtonReleaseMask, &event) != 0;
  }
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}
