/*
 * Gives tests a private X desktop: a virtual server, a window manager running on it, and one
 * client connection through which the tests look at windows and act like a user or a task bar. The
 * constructor connects, starts the manager and gets its slow first window out of the way; the
 * destructor stops the manager before it closes the connection. Most requests are only sent, not
 * waited for, so a test follows them with WaitUntil. That loop also reads the events that the two
 * Watch methods ask for and counts them.
 */
#include "DesktopSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "qw/ImageCodec.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {

constexpr const char* kManager = "/usr/bin/openbox";
// An upper bound for a wait, not a pause: WaitUntil returns as soon as its condition holds.
constexpr auto kWaitLimit = std::chrono::seconds(30);
// The manager loads its theme and the title fonts when it frames its first window, which can
// take long on a cold machine; the tests' own waits start after that.
constexpr auto kFirstWindowLimit = std::chrono::seconds(180);
// The shortest time between two map requests, so that the manager can act on one before the next.
constexpr auto kMapAgainAfter = std::chrono::milliseconds(200);

// Xlib's default handler ends the process on a protocol error, such as a query for a window that
// has just gone. With this one the query merely fails and the caller sees its result. The handler
// applies to the whole process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Starts the manager with a copy of the current environment in which DISPLAY is replaced, so that
// it manages the private server and not the desktop the tests were started from. Returns -1 when
// it cannot be started.
pid_t StartManager(const std::string& display) {
  const std::string variable = "DISPLAY=" + display;
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.push_back(*entry);
  }
  // Only the pointer is stored, so the string has to live until posix_spawn has returned.
  environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);
  const char* argv[] = {kManager, "--sm-disable", nullptr};
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The manager's complaints about menus it lacks are of no interest here.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const bool spawned =
      posix_spawn(&pid, kManager, &actions, nullptr, const_cast<char* const*>(argv), environment.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return spawned ? pid : -1;
}

}  // namespace

bool DesktopSession::Installed() { return XvfbServer::Installed() && access(kManager, X_OK) == 0; }

DesktopSession::DesktopSession() {
  if (!server_.Running()) return;
  XSetErrorHandler(&IgnoreXError);
  display_ = XOpenDisplay(server_.Display().c_str());
  if (!display_) return;
  // Selected before the manager starts, so that its first property changes already wake the wait
  // below.
  XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask | SubstructureNotifyMask);
  managerPid_ = StartManager(server_.Display());
  const bool managing = managerPid_ > 0 && WaitUntil([this] {
    // The manager counts as ready once it has both announced itself and published the work area;
    // the first alone would let tests read a work area that is not there yet.
    const auto check = Longs(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK");
    return !check.empty() && !Longs(DefaultRootWindow(display_), "_NET_WORKAREA").empty();
  });
  if (managing) ManageFirstWindow();
  // A manager that was not ready in time is stopped and reaped, and its id is cleared so that the
  // destructor does not signal it again.
  if (!managing && managerPid_ > 0) {
    kill(managerPid_, SIGTERM);
    waitpid(managerPid_, nullptr, 0);
    managerPid_ = -1;
  }
}

DesktopSession::~DesktopSession() {
  if (managerPid_ > 0) {
    kill(managerPid_, SIGTERM);
    // Reaps the child, which would otherwise stay behind as a zombie for as long as the test
    // process runs.
    waitpid(managerPid_, nullptr, 0);
  }
  if (display_) XCloseDisplay(display_);
}

// Shows a throwaway window and waits until the manager lists it, so that the cost of the first
// frame does not fall into a test's own wait. Its title mixes scripts to bring in the fonts for
// both.
void DesktopSession::ManageFirstWindow() const {
  const ::Window root = DefaultRootWindow(display_);
  const ::Window window = XCreateSimpleWindow(display_, root, 0, 0, 200, 100, 0, 0, 0);
  const char title[] = "车辆 Fleet";
  // The terminating zero is not part of the property, hence sizeof minus 1: in UTF-8 two
  // characters of 3 bytes and 6 plain ones, 12 bytes.
  XChangeProperty(display_, window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title), sizeof title - 1);
  XMapWindow(display_, window);
  XFlush(display_);
  const auto start = std::chrono::steady_clock::now();
  const auto limit = start + kFirstWindowLimit;
  auto nextMap = start + kMapAgainAfter;
  while (std::chrono::steady_clock::now() < limit) {
    const auto clients = ClientList();
    if (std::find(clients.begin(), clients.end(), window) != clients.end()) break;
    // The manager drops a map request that comes while it is still starting: the window
    // stays an unmapped child of the root and is never managed. Ask again until it is framed.
    if (std::chrono::steady_clock::now() >= nextMap && Unframed(window)) {
      XWindowAttributes attributes{};
      // Mapping a window that is already mapped does nothing and sends the manager no request, so
      // it is unmapped first.
      if (XGetWindowAttributes(display_, window, &attributes) && attributes.map_state != IsUnmapped) {
        XUnmapWindow(display_, window);
      }
      XMapWindow(display_, window);
      XFlush(display_);
      nextMap = std::chrono::steady_clock::now() + kMapAgainAfter;
    }
    pollfd events{ConnectionNumber(display_), POLLIN, 0};
    // Sleeps until the server sends something, at most 5 ms, so that the time checks above still
    // run when nothing arrives. The events are read only to empty the queue.
    poll(&events, 1, 5);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }
  XDestroyWindow(display_, window);
  // Waits until the server has carried out the destruction; False keeps the events that are
  // queued.
  XSync(display_, False);
}

// A managed window is moved into a frame and has that as its parent; one whose parent is still the
// root has not been framed. A failed query counts as not unframed, so nothing is mapped again on
// account of it.
bool DesktopSession::Unframed(unsigned long window) const {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return false;
  if (children) XFree(children);
  return parent == root;
}

// False creates an atom that does not exist yet, so the name need not be known to the server
// beforehand.
unsigned long DesktopSession::Intern(const char* name) const { return XInternAtom(display_, name, False); }

// Reads a property of 32-bit items, at most 65536 of them. A missing property, a failed query and
// another item size all give an empty list, so callers cannot tell these from a property that is
// empty.
std::vector<unsigned long> DesktopSession::Longs(unsigned long window, const char* property) const {
  ::Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display_, window, Intern(property), 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success && data && format == 32) {
    // Xlib hands 32-bit items over as longs, sign-extended.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    // With 64-bit longs the item 0xFFFFFFFF arrives as 0xFFFFFFFFFFFFFFFF. The mask restores
    // 0xFFFFFFFF, so ids compare equal, but a negative number comes out as a large positive one.
    for (unsigned long i = 0; i < count; ++i) values.push_back(longs[i] & 0xFFFFFFFFUL);
  }
  if (data) XFree(data);
  return values;
}

std::string DesktopSession::Text(unsigned long window, const char* property) const {
  ::Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The limit counts units of four bytes, so up to 16384 bytes of text are read. Properties that
  // are not made of bytes give an empty string.
  if (XGetWindowProperty(display_, window, Intern(property), 0, 4096, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success && data && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  return text;
}

std::vector<std::string> DesktopSession::AtomNames(unsigned long window, const char* property) const {
  std::vector<std::string> names;
  for (const unsigned long atom : Longs(window, property)) {
    char* name = XGetAtomName(display_, atom);
    // An atom without a name is left out, so the result can be shorter than the property.
    if (!name) continue;
    names.emplace_back(name);
    XFree(name);
  }
  return names;
}

std::vector<unsigned long> DesktopSession::ClientList() const {
  return Longs(DefaultRootWindow(display_), "_NET_CLIENT_LIST");
}

bool DesktopSession::OverrideRedirect(unsigned long window) const {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, window, &attributes) && attributes.override_redirect;
}

int DesktopSession::Depth(unsigned long window) const {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, window, &attributes) ? attributes.depth : 0;
}

std::vector<std::array<int, 4>> DesktopSession::ShapeRectangles(unsigned long window) const {
  int count = 0, ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(display_, window, ShapeBounding, &count, &ordering);
  std::vector<std::array<int, 4>> shape;
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rectangles[i];
    // Turns position and size into left, top, right and bottom, the last two just outside: x 5
    // with width 10 gives 5 and 15.
    shape.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
  }
  if (rectangles) XFree(rectangles);
  return shape;
}

// The result need not be a window: X uses 0 for no focus and 1 for focus that follows the pointer.
unsigned long DesktopSession::FocusedWindow() const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

bool DesktopSession::Pixel(unsigned long window, int x, int y, uint32_t* argb) const {
  // Fails when the point is outside the window or the window is not viewable; the error handler
  // set in the constructor turns that into a null image. The value is the raw pixel, so its top
  // byte is alpha only in a window of depth 32.
  XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  *argb = static_cast<uint32_t>(XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return true;
}

bool DesktopSession::ScreenshotPng(const char* path) const {
  const int screen = DefaultScreen(display_);
  const int width = DisplayWidth(display_, screen), height = DisplayHeight(display_, screen);
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return false;
  qw::ArgbImage picture = qw::ArgbImage::Filled(width, height, 0);
  for (int y = 0; y < height; ++y) {
    // The root's pixels carry no usable alpha, so it is set to opaque: 0x00336699 becomes
    // 0xFF336699.
    for (int x = 0; x < width; ++x) picture.At(x, y) = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
  }
  XDestroyImage(image);
  const std::vector<uint8_t> png = qw::EncodePng(picture);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Also false when the file could not be opened, since the write then fails as well.
  return file.good();
}

// Window managers take such requests as client messages sent to the root, with the window
// concerned named inside. The two masks are the ones a manager listens to there. The items are
// long because Xlib passes 32-bit data in longs.
void DesktopSession::SendToRoot(unsigned long window, const char* type, const long (&data)[5]) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = Intern(type);
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  XFlush(display_);
}

// Source indication 2: a pager or task bar, which the manager always obeys.
void DesktopSession::RequestClose(unsigned long window) const { SendToRoot(window, "_NET_CLOSE_WINDOW", {0, 2, 0, 0, 0}); }

void DesktopSession::RequestIconify(unsigned long window) const {
  SendToRoot(window, "WM_CHANGE_STATE", {IconicState, 0, 0, 0, 0});
}

void DesktopSession::RequestActivate(unsigned long window) const {
  // In this message the source comes first and the time second, the reverse of the close request.
  SendToRoot(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0, 0, 0});
}

// Bits 8 and 9 say that x and y are given. The bits for width and height stay off, so the two
// zeros at the end do not resize the window. With StaticGravity as 10 the first item is 10 + 256 +
// 512 + 8192 = 8970.
void DesktopSession::RequestMove(unsigned long window, int x, int y) const {
  // Gravity static, x and y given, source a pager.
  SendToRoot(window, "_NET_MOVERESIZE_WINDOW", {StaticGravity | (1 << 8) | (1 << 9) | (2 << 12), x, y, 0, 0});
}

// The first item is 1 to add and 0 to remove. Two states fit into one message, so a pair such as
// both directions of maximizing changes in one step; a null state2 becomes 0, meaning none.
void DesktopSession::RequestState(unsigned long window, bool add, const char* state1, const char* state2) const {
  SendToRoot(window, "_NET_WM_STATE",
             {add ? 1 : 0, static_cast<long>(Intern(state1)), state2 ? static_cast<long>(Intern(state2)) : 0, 2, 0});
}

// Returns once the map request is sent, before the manager has framed the window, so a caller that
// needs it managed has to wait for it in ClientList.
unsigned long DesktopSession::AddForeignWindow(int x, int y) {
  const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, 200, 120, 0, 0, 0x808080);
  XMapWindow(display_, window);
  XFlush(display_);
  return window;
}

void DesktopSession::RemoveWindow(unsigned long window) const {
  XDestroyWindow(display_, window);
  XFlush(display_);
}

void DesktopSession::SetCompositor(bool running) {
  // Programs find out whether a compositor runs by asking for the owner of this selection,
  // _NET_WM_CM_S0 on screen 0. Owning it is enough to look like one; nothing is composited. None
  // gives the selection up.
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
  const Window owner = running ? XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0) : None;
  XSetSelectionOwner(display_, Intern(name.c_str()), owner, CurrentTime);
  // The server has processed the change when this returns, so a program that asks afterwards sees
  // the new state.
  XSync(display_, False);
}

unsigned long DesktopSession::AddBottomPanel(int height) {
  const int screen = DefaultScreen(display_);
  const int width = DisplayWidth(display_, screen), screenHeight = DisplayHeight(display_, screen);
  const Window panel = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, screenHeight - height, width,
                                           height, 0, 0, 0x404040);
  const unsigned long dock = Intern("_NET_WM_WINDOW_TYPE_DOCK");
  XChangeProperty(display_, panel, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dock), 1);
  // The order is left, right, top, bottom, then a start and an end for each side. Item 3 reserves
  // the height at the bottom, and items 10 and 11 give its span, 0 to 1279 on a screen 1280 wide.
  const unsigned long strut[12] = {0, 0, 0, static_cast<unsigned long>(height), 0, 0, 0, 0, 0, 0, 0,
                                   static_cast<unsigned long>(width - 1)};
  XChangeProperty(display_, panel, Intern("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 12);
  // The older property has only the four widths, so it takes the first four items of the same
  // array.
  XChangeProperty(display_, panel, Intern("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 4);
  // Mapped last, so that the manager finds the type and the reserved space in place when it first
  // looks at the window.
  XMapWindow(display_, panel);
  XFlush(display_);
  return panel;
}

void DesktopSession::MovePointer(int x, int y) const {
  // XTest input passes through the server like that of a real device, so grabs, focus and the
  // manager all apply to it.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XFlush(display_);
}

void DesktopSession::Button(bool press) const {
  XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
  XFlush(display_);
}

void DesktopSession::Click(int x, int y) const {
  MovePointer(x, y);
  Button(true);
  Button(false);
}

void DesktopSession::Key(unsigned long keysym) const {
  // A key code stands for the key and not for its shift level, so the keysym of a capital letter
  // types the small one unless Shift is held through KeyWith.
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XFlush(display_);
}

void DesktopSession::KeyWith(unsigned long modifier, unsigned long keysym) const {
  const KeyCode held = XKeysymToKeycode(display_, modifier);
  XTestFakeKeyEvent(display_, held, True, CurrentTime);
  // The modifier goes down before the key and up after it, so both the press and the release of
  // the key happen while it is held.
  Key(keysym);
  XTestFakeKeyEvent(display_, held, False, CurrentTime);
  XFlush(display_);
}

void DesktopSession::WatchPointerGrabs(unsigned long window) {
  grabs_ = 0;
  // Replaces all that this connection had selected on the window. Watching one window for grabs
  // and then for focus therefore ends the first watch.
  XSelectInput(display_, window, LeaveWindowMask);
  XSync(display_, False);
}

void DesktopSession::WatchFocus(unsigned long window) {
  focusIns_ = 0;
  XSelectInput(display_, window, FocusChangeMask);
  // The selection is in force on the server when this returns, so a focus change caused right
  // afterwards is not missed.
  XSync(display_, False);
}

// Tests the condition before the first sleep and again after each batch of events, and gives up
// after kWaitLimit. The optional between runs once per turn, for work that has to go on while the
// test waits.
bool DesktopSession::WaitUntil(const std::function<bool()>& done, const std::function<void()>& between) const {
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    if (between) between();
    pollfd events{ConnectionNumber(display_), POLLIN, 0};
    poll(&events, 1, 5);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      // A leave event in this mode means that the pointer was grabbed, not that it moved out of
      // the window.
      if (event.type == LeaveNotify && event.xcrossing.mode == NotifyGrab) ++grabs_;
      // Events with the detail NotifyPointer go to the window under the pointer while the focus
      // itself is elsewhere, so they do not count as gaining it.
      if (event.type == FocusIn && event.xfocus.detail != NotifyPointer) ++focusIns_;
    }
  }
  return true;
}
