/*
 * Inspects and drives the windows of an X display as an ordinary client: it lists the root
 * window's children, reads single pixels and sends synthetic clicks and key strokes. One
 * connection, opened by the constructor and closed by the destructor, serves every method. If it
 * could not be opened, listing gives an empty result and the pixel and send calls give false.
 */
#include "qw/X11Probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qw {

namespace {

// Xlib's default handler ends the process on a protocol error, such as a request for a window that
// has just been destroyed. With this one, the failing call simply reports failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11Probe::X11Probe(const char* displayName) {
  // The handler applies to the whole process, not just to this connection.
  XSetErrorHandler(&IgnoreXError);
  display_ = XOpenDisplay(displayName);
}

X11Probe::~X11Probe() {
  if (display_) XCloseDisplay(display_);
}

std::vector<ProbedWindow> X11Probe::TopLevelWindows() const {
  std::vector<ProbedWindow> found;
  if (!display_) return found;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // A window can vanish between the tree query and this call, so it is skipped.
    if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
    found.push_back(ProbedWindow{children[i], attributes.x, attributes.y, attributes.width, attributes.height,
                                 attributes.map_state == IsViewable});
  }
  XFree(children);
  return found;
}

// Reads a one-by-one image and masks off everything above the low 24 bits, so 0xFF102030 gives
// 0x102030. On failure rgb is left untouched.
bool X11Probe::Pixel(unsigned long window, int x, int y, uint32_t* rgb) const {
  if (!display_) return false;
  XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  *rgb = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return true;
}

bool X11Probe::SendClick(unsigned long window, int x, int y) const {
  return SendButton(window, x, y, true) && SendButton(window, x, y, false);
}

bool X11Probe::SendButton(unsigned long window, int x, int y, bool press) const {
  if (!display_) return false;
  XEvent event{};
  XButtonEvent& button = event.xbutton;
  button.type = press ? ButtonPress : ButtonRelease;
  button.display = display_;
  button.window = window;
  button.root = DefaultRootWindow(display_);
  button.x = x;
  button.y = y;
  button.button = Button1;
  // X reports the buttons held just before the event: none for the press, button 1 for the
  // release.
  button.state = press ? 0 : Button1Mask;
  button.same_screen = True;
  const long mask = press ? ButtonPressMask : ButtonReleaseMask;
  const bool sent = XSendEvent(display_, window, False, mask, &event) != 0;
  XSync(display_, False);
  return sent;
}

bool X11Probe::ScreenPixel(int x, int y, uint32_t* rgb) const {
  return display_ && Pixel(DefaultRootWindow(display_), x, y, rgb);
}

// Needs an open display, which SendKey checks first. A keysym without a key is bound to an unused
// keycode, changing the mapping for every client of the display.
unsigned int X11Probe::KeyCodeFor(unsigned long keysym) const {
  if (const KeyCode code = XKeysymToKeycode(display_, keysym)) return code;
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(display_, &low, &high);
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perCode);
  if (!map) return 0;
  unsigned int free = 0;
  for (int code = high; code >= low && !free; --code) {
    bool empty = true;
    // The map holds perCode entries per keycode, starting at low: with low 8 and perCode 7,
    // keycode 10 owns entries 14 to 20.
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - low) * perCode + i] == NoSymbol;
    if (empty) free = static_cast<unsigned int>(code);
  }
  XFree(map);
  if (!free) return 0;
  KeySym symbol = keysym;
  XChangeKeyboardMapping(display_, static_cast<int>(free), 1, &symbol, 1);
  XSync(display_, False);
  return free;
}

bool X11Probe::SendKey(unsigned long window, unsigned long keysym) const {
  if (!display_) return false;
  const unsigned int code = KeyCodeFor(keysym);
  if (!code) return false;
  for (const bool press : {true, false}) {
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.type = press ? KeyPress : KeyRelease;
    key.display = display_;
    key.window = window;
    key.root = DefaultRootWindow(display_);
    key.keycode = code;
    key.same_screen = True;
    if (!XSendEvent(display_, window, False, press ? KeyPressMask : KeyReleaseMask, &event)) return false;
  }
  XSync(display_, False);
  return true;
}

}  // namespace qw
