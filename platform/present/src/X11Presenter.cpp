#include "X11Presenter.h"

#include "qw/ThreadNames.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include <windows.h>

#include "ColourKeyShape.h"
#include "RegionRectangles.h"
#include "X11Cursors.h"
#include "X11Keymap.h"
#include "qw/BackBuffer.h"
#include "qw/ImageCodec.h"
#include "qw/Input.h"
#include "qw/WindowState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/shape.h>

namespace qw::present {

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | FocusChangeMask | LeaveWindowMask;
// Managed windows also hear of what the window manager does to them.
constexpr long kManagedEventMask = kEventMask | StructureNotifyMask | PropertyChangeMask | EnterWindowMask;

// _NET_WM_MOVERESIZE directions.
constexpr int kMoveResizeMove = 8;
constexpr int kMoveResizeNone = -1;

int MoveResizeDirection(LRESULT hit) {
  switch (hit) {
    case HTCAPTION: return kMoveResizeMove;
    case HTTOPLEFT: return 0;
    case HTTOP: return 1;
    case HTTOPRIGHT: return 2;
    case HTRIGHT: return 3;
    case HTBOTTOMRIGHT: return 4;
    case HTBOTTOM: return 5;
    case HTBOTTOMLEFT: return 6;
    case HTLEFT: return 7;
    default: return kMoveResizeNone;
  }
}

// X errors for windows that went away meanwhile are expected; the default
// handler would end the process.
// The last error the server reported, for the calls that check (presenter thread).
int g_lastXError = Success;

int IgnoreXError(Display*, XErrorEvent* error) {
  g_lastXError = error->error_code;
  return 0;
}

constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

unsigned int XModifiersOf(UINT modifiers) {
  unsigned int mask = 0;
  if (modifiers & MOD_CONTROL) mask |= ControlMask;
  if (modifiers & MOD_SHIFT) mask |= ShiftMask;
  if (modifiers & MOD_ALT) mask |= Mod1Mask;
  if (modifiers & MOD_WIN) mask |= Mod4Mask;
  return mask;
}

UINT HotKeyModifiersOf(unsigned int state) {
  UINT modifiers = 0;
  if (state & ControlMask) modifiers |= MOD_CONTROL;
  if (state & ShiftMask) modifiers |= MOD_SHIFT;
  if (state & Mod1Mask) modifiers |= MOD_ALT;
  if (state & Mod4Mask) modifiers |= MOD_WIN;
  return modifiers;
}

bool IsTrueColour24(Display* display) {
  const int screen = DefaultScreen(display);
  const Visual* visual = DefaultVisual(display, screen);
  return DefaultDepth(display, screen) == 24 && visual->red_mask == 0xFF0000 && visual->green_mask == 0x00FF00 &&
         visual->blue_mask == 0x0000FF;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// What the display lost of a top-level window (`area` in window coordinates)
// is painted again by the window and every child there, as on a desktop that
// keeps no pictures of windows. Nothing is sent: the presenter never waits
// for a window's thread.
void RepaintExposed(HWND hwnd, const RECT& area) {
  RECT window{};
  POINT client{0, 0};
  if (!GetWindowRect(hwnd, &window) || !ClientToScreen(hwnd, &client)) return;
  RECT exposed = area;
  OffsetRect(&exposed, window.left - client.x, window.top - client.y);
  RedrawWindow(hwnd, &exposed, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// QORVI_EXPOSE_FILL=RRGGBB: what the display lost of a window is filled with
// that colour before the window paints it again, as a desktop without
// pictures of windows shows whatever was there. Pixels that no window paints
// then stand out, where the kept picture would hide them (scripts/
// client-by-hand compares the screen before and after an expose).
std::optional<uint32_t> ExposeFillColour(const char* setting) {
  if (setting == nullptr || std::strlen(setting) != 6 || std::strspn(setting, "0123456789abcdefABCDEF") != 6) {
    return std::nullopt;
  }
  return 0xFF000000u | static_cast<uint32_t>(std::strtoul(setting, nullptr, 16));
}

// The pointer went out of the window, not into one of its children, with no
// button held (a held button keeps the mouse with the window that has it).
bool PointerLeftForGood(const XCrossingEvent& crossing) {
  constexpr unsigned int kButtons = Button1Mask | Button2Mask | Button3Mask;
  return crossing.mode == NotifyNormal && crossing.detail != NotifyInferior && !(crossing.state & kButtons);
}

UINT MouseKeys(unsigned int state) {
  UINT keys = 0;
  if (state & ShiftMask) keys |= MK_SHIFT;
  if (state & ControlMask) keys |= MK_CONTROL;
  if (state & Button1Mask) keys |= MK_LBUTTON;
  if (state & Button2Mask) keys |= MK_MBUTTON;
  if (state & Button3Mask) keys |= MK_RBUTTON;
  return keys;
}

bool ButtonKind(unsigned int button, bool press, MouseKind* kind) {
  switch (button) {
    case Button1: *kind = press ? MouseKind::LeftDown : MouseKind::LeftUp; return true;
    case Button2: *kind = press ? MouseKind::MiddleDown : MouseKind::MiddleUp; return true;
    case Button3: *kind = press ? MouseKind::RightDown : MouseKind::RightUp; return true;
    default: return false;
  }
}

Cursor CreateBlankCursor(Display* display) {
  const Window root = DefaultRootWindow(display);
  const char bits[1] = {0};
  const Pixmap pixmap = XCreateBitmapFromData(display, root, bits, 1, 1);
  XColor black{};
  const Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
  XFreePixmap(display, pixmap);
  return cursor;
}

Visual* FindArgbVisual(Display* display) {
  XVisualInfo info{};
  return XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &info) ? info.visual : nullptr;
}

// Button releases reach the presenter through XInput even while the window
// manager holds the pointer, so the end of a move it runs is seen.
int SelectRawButtonReleases(Display* display) {
  int opcode = 0, event = 0, error = 0;
  // From version 2.1 on, raw events come whoever holds the pointer.
  int major = 2, minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    return -1;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  return opcode;
}

// A layered window without a colour key or constant opacity draws its own alpha.
bool WantsPerPixelAlpha(HWND hwnd) {
  WindowLayerState layer{};
  return GetWindowLayerState(hwnd, &layer) && layer.layered && !(layer.flags & (LWA_COLORKEY | LWA_ALPHA));
}

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

std::unique_ptr<X11Presenter> X11Presenter::Open() {
  XSetErrorHandler(&IgnoreXError);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  int fds[2];
  if (!IsTrueColour24(display) || pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::unique_ptr<X11Presenter>(new X11Presenter(display, fds[0], fds[1]));
}

X11Presenter::X11Presenter(Display* display, int wakeRead, int wakeWrite)
    : display_(display),
      atoms_(display),
      desktop_(display, atoms_),
      properties_(display, atoms_),
      argbVisual_(FindArgbVisual(display)),
      argbColormap_(argbVisual_ ? XCreateColormap(display, DefaultRootWindow(display),
                                                  static_cast<Visual*>(argbVisual_), AllocNone)
                                : 0),
      xinputOpcode_(SelectRawButtonReleases(display)),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      cursor_(CreateXCursor(display, nullptr)),
      blankCursor_(CreateBlankCursor(display)),
      inputMethod_(display),
      exposeFill_(ExposeFillColour(std::getenv("QORVI_EXPOSE_FILL"))),
      thread_([this] { Loop(); }) {}

X11Presenter::~X11Presenter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  thread_.join();
  inputMethod_.Close();
  for (const auto& [hwnd, shown] : shown_) {
    if (shown.gc) XFreeGC(display_, reinterpret_cast<GC>(shown.gc));
    XDestroyWindow(display_, shown.xid);
  }
  if (argbColormap_) XFreeColormap(display_, argbColormap_);
  XFreeCursor(display_, cursor_);
  XFreeCursor(display_, blankCursor_);
  XCloseDisplay(display_);
  close(wakeRead_);
  close(wakeWrite_);
}

void X11Presenter::BufferChanged(HWND topLevel, const RECT& dirty) {
  {
    std::lock_guard lock(mutex_);
    RECT& area = dirty_[topLevel];
    if (IsRectEmpty(&area)) {
      area = dirty;
    } else {
      UnionRect(&area, &area, &dirty);
    }
  }
  Wake();
}

void X11Presenter::WindowsChanged() {
  {
    std::lock_guard lock(mutex_);
    windowsChanged_ = true;
  }
  Wake();
}

bool X11Presenter::Sync(int timeoutMs) {
  return RunOnThread(
      [this] {
        // What the server and the window manager did so far is taken in first.
        XSync(display_, False);
        HandlePendingEvents();
        Reconcile();
        PaintDirty();
        XSync(display_, False);
      },
      timeoutMs);
}

unsigned long X11Presenter::ShownWindowId(HWND topLevel) {
  auto id = std::make_shared<unsigned long>(0);
  RunOnThread(
      [this, topLevel, id] {
        const auto it = shown_.find(topLevel);
        if (it != shown_.end() && it->second.mapped) *id = it->second.xid;
      },
      2000);
  return *id;
}

bool X11Presenter::ScreenshotShownWindow(HWND topLevel, const char* pngPath) {
  auto written = std::make_shared<bool>(false);
  RunOnThread(
      [this, topLevel, path = std::string(pngPath), written] {
        const auto it = shown_.find(topLevel);
        if (it == shown_.end() || !it->second.mapped) return;
        const RECT& rect = it->second.rect;
        XImage* image =
            XGetImage(display_, it->second.xid, 0, 0, Width(rect), Height(rect), AllPlanes, ZPixmap);
        if (!image) return;
        ArgbImage picture = ArgbImage::Filled(Width(rect), Height(rect), 0);
        for (int y = 0; y < picture.height; ++y) {
          for (int x = 0; x < picture.width; ++x) {
            picture.At(x, y) = 0xFF000000 | static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
          }
        }
        XDestroyImage(image);
        *written = WriteFile(path.c_str(), EncodePng(picture));
      },
      2000);
  return *written;
}

bool X11Presenter::RunOnThread(std::function<void()> work, int timeoutMs) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    work_.push_back([work = std::move(work), done] {
      work();
      done->set_value();
    });
  }
  Wake();
  return finished.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

void X11Presenter::QueueWork(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    work_.push_back(std::move(work));
  }
  Wake();
}

bool X11Presenter::HandMoveSizeToManager(HWND topLevel, LRESULT hit, POINT) {
  const int direction = MoveResizeDirection(hit);
  if (direction == kMoveResizeNone || xinputOpcode_ < 0) return false;
  auto taken = std::make_shared<bool>(false);
  RunOnThread(
      [this, topLevel, direction, taken] {
        const auto it = shown_.find(topLevel);
        if (it == shown_.end() || !it->second.managed || !it->second.mapped ||
            !desktop_.Supports(atoms_.netWmMoveResize)) {
          return;
        }
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        // A button already up has its release queued for the window system's own loop.
        if (!XQueryPointer(display_, it->second.xid, &root, &child, &rootX, &rootY, &x, &y, &buttons) ||
            !(buttons & Button1Mask)) {
          return;
        }
        XUngrabPointer(display_, CurrentTime);
        properties_.RequestMoveResize(it->second.xid, rootX, rootY, direction);
        XFlush(display_);
        movingWindow_ = topLevel;
        swallowRelease_ = false;
        *taken = true;
      },
      2000);
  return *taken;
}

void X11Presenter::Wake() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
}

void X11Presenter::Loop() {
  qw::NameCurrentThread("x11-events");
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    ReconcileIfChanged();
    PaintDirty();
    RunQueuedWork();
    HandlePendingEvents();
    WaitForActivity();
  }
}

void X11Presenter::HandlePendingEvents() {
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
    if (desktop_.HandleEvent(event) || HandleRawButton(event)) continue;
    if (!inputMethod_.Filter(event)) HandleEvent(event);
  }
  CheckFocusLost();
}

void X11Presenter::WaitForActivity() {
  // A round trip since the queue was last drained (the focus check) may have
  // read events into it; the connection would not wake the poll for them.
  if (XEventsQueued(display_, QueuedAfterFlush) > 0) return;
  pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  if (poll(fds, 2, -1) <= 0 || !(fds[1].revents & POLLIN)) return;
  char drain[64];
  while (read(wakeRead_, drain, sizeof drain) > 0) {
  }
}

void X11Presenter::RunQueuedWork() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(mutex_);
    work.swap(work_);
  }
  for (auto& item : work) item();
}

void X11Presenter::ReconcileIfChanged() {
  {
    std::lock_guard lock(mutex_);
    if (!windowsChanged_) return;
    windowsChanged_ = false;
  }
  Reconcile();
}

void X11Presenter::Reconcile() {
  std::set<HWND> alive;
  std::vector<unsigned long> stacking;
  for (HWND hwnd : TopLevelZOrder()) {
    WindowPaintState state;
    if (!GetWindowPaintState(hwnd, &state)) continue;
    alive.insert(hwnd);
    const bool iconic = IsIconic(hwnd);
    const auto it = shown_.find(hwnd);
    if (state.visible && iconic && desktop_.ManagerRunning()) {
      ReconcileIconic(hwnd);
      continue;
    }
    if (!state.visible || iconic || IsRectEmpty(&state.windowOnScreen)) {
      if (it != shown_.end()) Withdraw(it->second);
      continue;
    }
    Present(hwnd, state.windowOnScreen, state.region);
    if (!shown_[hwnd].managed) stacking.push_back(shown_[hwnd].xid);
  }
  for (auto it = shown_.begin(); it != shown_.end();) {
    const HWND hwnd = (it++)->first;
    if (!alive.count(hwnd)) Forget(hwnd);
  }
  Restack(stacking);
  FollowForeground();
  UpdateCursor();
}

// A minimised window stays an iconified X window under a window manager, so
// its task-bar entry stays; the window system's parking place is not shown.
void X11Presenter::ReconcileIconic(HWND hwnd) {
  auto it = shown_.find(hwnd);
  if (it == shown_.end() || !it->second.mapped) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(hwnd, &placement);
    Shown& shown = it != shown_.end() ? it->second : CreateShown(hwnd, placement.rcNormalPosition, true);
    if (!shown.managed) return;
    shown.iconic = true;
    Map(shown, hwnd);
    return;
  }
  Shown& shown = it->second;
  if (!shown.managed) {
    Withdraw(shown);
    return;
  }
  if (shown.iconic || shown.pendingCommands > 0) return;
  shown.iconic = true;
  XIconifyWindow(display_, shown.xid, DefaultScreen(display_));
}

void X11Presenter::Withdraw(Shown& shown) {
  if (!shown.mapped) return;
  if (shown.managed) {
    XWithdrawWindow(display_, shown.xid, DefaultScreen(display_));
  } else {
    XUnmapWindow(display_, shown.xid);
  }
  shown.mapped = false;
  shown.iconic = false;
}

void X11Presenter::Present(HWND hwnd, const RECT& rect, HRGN region) {
  auto it = shown_.find(hwnd);
  if (it != shown_.end() && it->second.argb != (argbVisual_ && CompositorRunning() && WantsPerPixelAlpha(hwnd))) {
    // The visual is chosen when the X window is made.
    Forget(hwnd);
    it = shown_.end();
  }
  Shown& shown = it != shown_.end() ? it->second : CreateShown(hwnd, rect, false);
  if (shown.iconic && shown.pendingCommands == 0) {
    shown.iconic = false;
      XMapWindow(display_, shown.xid);
  }
  // A window leaving full screen or maximised is told so before it is placed:
  // the window manager puts back the place it had before, and the new place
  // must come after that.
  UpdateManagerState(shown, hwnd, rect);
  Place(shown, hwnd, rect);
  Shape(shown, hwnd, region);
  SetOpacity(shown, hwnd);
  UpdateIdentity(shown, hwnd);
  if (shown.mapped) return;
  Map(shown, hwnd);
  Paint(hwnd, RECT{0, 0, Width(rect), Height(rect)});
}

void X11Presenter::Map(Shown& shown, HWND hwnd) {
  if (shown.managed) UpdateIdentity(shown, hwnd);
  XMapWindow(display_, shown.xid);
  shown.mapped = true;
}

X11Presenter::Shown& X11Presenter::CreateShown(HWND hwnd, const RECT& rect, bool iconic) {
  WindowIdentity identity{};
  GetWindowIdentity(hwnd, &identity);
  const WindowRole role = RoleOf(identity);
  Shown& shown = shown_[hwnd];
  shown.rect = rect;
  shown.managed = desktop_.ManagerRunning() && !IsTransientRole(role);
  shown.argb = argbVisual_ && CompositorRunning() && WantsPerPixelAlpha(hwnd);
  XSetWindowAttributes attributes{};
  // Without a window manager, and for its menus and tooltips, the window
  // system places its windows itself.
  attributes.override_redirect = shown.managed ? False : True;
  attributes.event_mask = shown.managed ? kManagedEventMask : kEventMask;
  attributes.background_pixmap = None;
  attributes.cursor = cursorShown_ ? cursor_ : blankCursor_;
  unsigned long mask = CWOverrideRedirect | CWEventMask | CWBackPixmap | CWCursor;
  int depth = CopyFromParent;
  Visual* visual = CopyFromParent;
  if (shown.argb) {
    attributes.colormap = argbColormap_;
    attributes.border_pixel = 0;
    mask |= CWColormap | CWBorderPixel;
    depth = 32;
    visual = static_cast<Visual*>(argbVisual_);
  }
  shown.xid = XCreateWindow(display_, DefaultRootWindow(display_), rect.left, rect.top, Width(rect), Height(rect), 0,
                            depth, InputOutput, visual, mask, &attributes);
  if (shown.argb) shown.gc = reinterpret_cast<unsigned long>(XCreateGC(display_, shown.xid, 0, nullptr));
  if (const long methodEvents = inputMethod_.Attach(shown.xid)) {
    XSelectInput(display_, shown.xid, attributes.event_mask | methodEvents);
  }
  if (shown.managed) {
    SetUpManaged(shown, hwnd, identity, iconic);
  } else {
    properties_.SetType(shown.xid, role);
  }
  return shown;
}

void X11Presenter::SetUpManaged(Shown& shown, HWND hwnd, const WindowIdentity& identity, bool iconic) {
  unsigned long transientFor = 0;
  if (identity.owner) {
    const auto owner = shown_.find(GetAncestor(identity.owner, GA_ROOT));
    if (owner != shown_.end()) transientFor = owner->second.xid;
  }
  std::vector<unsigned long> states;
  shown.above = (identity.exStyle & WS_EX_TOPMOST) != 0;
  if (shown.above) states.push_back(atoms_.stateAbove);
  shown.fullScreen = IsFullScreen(identity, shown.rect, Monitors());
  if (shown.fullScreen) states.push_back(atoms_.stateFullscreen);
  if (SkipsTaskbar(identity)) {
    states.push_back(atoms_.stateSkipTaskbar);
    states.push_back(atoms_.stateSkipPager);
  }
  if (IsZoomed(hwnd)) {
    states.push_back(atoms_.stateMaximizedVert);
    states.push_back(atoms_.stateMaximizedHorz);
    shown.maximized = true;
  }
  properties_.SetUpManaged(shown.xid, identity, transientFor, states, iconic);
  shown.title = identity.text;
  shown.bigIcon = identity.bigIcon;
  shown.smallIcon = identity.smallIcon;
}

// Titles and icons follow SetWindowText and WM_SETICON.
void X11Presenter::UpdateIdentity(Shown& shown, HWND hwnd) {
  if (!shown.managed) return;
  WindowIdentity identity{};
  if (!GetWindowIdentity(hwnd, &identity)) return;
  if (identity.text != shown.title) {
    shown.title = identity.text;
    properties_.SetTitle(shown.xid, identity.text);
  }
  if (identity.bigIcon != shown.bigIcon || identity.smallIcon != shown.smallIcon) {
    shown.bigIcon = identity.bigIcon;
    shown.smallIcon = identity.smallIcon;
    properties_.SetIcons(shown.xid, identity.bigIcon, identity.smallIcon);
  }
}

// Maximised, always on top and full screen are told to the window manager.
void X11Presenter::UpdateManagerState(Shown& shown, HWND hwnd, const RECT& rect) {
  WindowIdentity identity{};
  if (!shown.managed || !shown.mapped || shown.pendingCommands > 0 || !GetWindowIdentity(hwnd, &identity)) return;
  const bool zoomed = (identity.style & WS_MAXIMIZE) != 0;
  if (zoomed != shown.maximized) {
    shown.maximized = zoomed;
    properties_.RequestState(shown.xid, zoomed, atoms_.stateMaximizedVert, atoms_.stateMaximizedHorz);
  }
  const bool above = (identity.exStyle & WS_EX_TOPMOST) != 0;
  if (above != shown.above) {
    shown.above = above;
    properties_.RequestState(shown.xid, above, atoms_.stateAbove);
  }
  const bool fullScreen = IsFullScreen(identity, rect, Monitors());
  if (fullScreen != shown.fullScreen) {
    shown.fullScreen = fullScreen;
    properties_.RequestState(shown.xid, fullScreen, atoms_.stateFullscreen);
  }
}

void X11Presenter::Place(Shown& shown, HWND hwnd, const RECT& rect) {
  // While the window system takes on a move of the window manager's, it is the one to follow.
  if (SameRect(shown.rect, rect) || shown.pendingMoves > 0) return;
  const bool resized = Width(rect) != Width(shown.rect) || Height(rect) != Height(shown.rect);
  shown.rect = rect;
  // Configure events made before the window manager saw this request are stale.
  shown.configureSerial = NextRequest(display_);
  XMoveResizeWindow(display_, shown.xid, rect.left, rect.top, Width(rect), Height(rect));
  if (resized && shown.mapped) Paint(hwnd, RECT{0, 0, Width(rect), Height(rect)});
}

void X11Presenter::Shape(Shown& shown, HWND hwnd, HRGN region) {
  WindowLayerState layer{};
  const bool layered = GetWindowLayerState(hwnd, &layer) && layer.layered;
  const bool colourKeyed = layered && (layer.flags & LWA_COLORKEY);
  const bool alphaShaped = layered && !shown.argb && WantsPerPixelAlpha(hwnd);
  const bool keyed = colourKeyed || alphaShaped;
  if (!keyed && !shown.keyed && shown.region == region) return;
  shown.region = region;
  shown.keyed = keyed;
  if (colourKeyed) {
    SetShape(shown, ColourKeyShape(hwnd, layer.colorKey, region));
  } else if (alphaShaped) {
    SetShape(shown, AlphaShape(hwnd, region));
  } else if (region) {
    SetShape(shown, RegionRectangles(region, Width(shown.rect), Height(shown.rect)));
  } else {
    XShapeCombineMask(display_, shown.xid, ShapeBounding, 0, 0, None, ShapeSet);
  }
}

void X11Presenter::SetShape(Shown& shown, const std::vector<RECT>& rects) {
  std::vector<XRectangle> rectangles;
  for (const RECT& rect : rects) {
    rectangles.push_back(XRectangle{static_cast<short>(rect.left), static_cast<short>(rect.top),
                                    static_cast<unsigned short>(Width(rect)),
                                    static_cast<unsigned short>(Height(rect))});
  }
  XShapeCombineRectangles(display_, shown.xid, ShapeBounding, 0, 0, rectangles.data(),
                          static_cast<int>(rectangles.size()), ShapeSet, YXBanded);
}

void X11Presenter::SetOpacity(Shown& shown, HWND hwnd) {
  WindowLayerState layer{};
  if (!GetWindowLayerState(hwnd, &layer)) return;
  const long opacity = layer.layered && (layer.flags & LWA_ALPHA) ? layer.alpha : 255;
  if (opacity == shown.opacity) return;
  shown.opacity = opacity;
  const Atom property = XInternAtom(display_, "_NET_WM_WINDOW_OPACITY", False);
  if (opacity == 255) {
    XDeleteProperty(display_, shown.xid, property);
    return;
  }
  const unsigned long value = static_cast<unsigned long>(opacity) * 0x01010101UL;
  XChangeProperty(display_, shown.xid, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

void X11Presenter::Forget(HWND hwnd) {
  const auto it = shown_.find(hwnd);
  inputMethod_.Detach(it->second.xid);
  if (it->second.gc) XFreeGC(display_, reinterpret_cast<GC>(it->second.gc));
  XDestroyWindow(display_, it->second.xid);
  shown_.erase(it);
  if (focused_ == hwnd) focused_ = nullptr;
  if (movingWindow_ == hwnd) movingWindow_ = nullptr;
}

// Managed windows are stacked by the window manager; the others, top first,
// are kept above them.
void X11Presenter::Restack(const std::vector<unsigned long>& stacking) {
  if (stacking == stacking_) return;
  stacking_ = stacking;
  if (desktop_.ManagerRunning()) {
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) XRaiseWindow(display_, *it);
    return;
  }
  std::vector<Window> windows(stacking.begin(), stacking.end());
  if (!windows.empty()) XRestackWindows(display_, windows.data(), static_cast<int>(windows.size()));
}

// A window the program activates itself (SetForegroundWindow, a new dialog)
// is asked of the window manager, which raises it and gives it the keyboard.
void X11Presenter::FollowForeground() {
  // Until the window system has taken in the display's own activations, its
  // foreground window is stale, not a choice of the program's.
  if (pendingActivations_ > 0) return;
  const HWND foreground = GetForegroundWindow();
  if (foreground == foreground_) return;
  foreground_ = foreground;
  if (!foreground || foreground == focused_) return;
  const auto it = shown_.find(foreground);
  if (it == shown_.end() || !it->second.managed || !it->second.mapped || it->second.iconic) return;
  properties_.RequestActivation(it->second.xid);
}

void X11Presenter::UpdateCursor() {
  const CursorState state = CurrentCursor();
  if (state.cursor == cursorHandle_ && state.shown == cursorShown_) return;
  if (state.cursor != cursorHandle_) {
    XFreeCursor(display_, cursor_);
    cursor_ = CreateXCursor(display_, state.cursor);
    cursorHandle_ = state.cursor;
  }
  cursorShown_ = state.shown;
  for (const auto& [hwnd, shown] : shown_) XDefineCursor(display_, shown.xid, cursorShown_ ? cursor_ : blankCursor_);
}

void X11Presenter::PaintDirty() {
  std::map<HWND, RECT> dirty;
  {
    std::lock_guard lock(mutex_);
    dirty.swap(dirty_);
  }
  for (const auto& [hwnd, area] : dirty) Paint(hwnd, area);
}

void X11Presenter::Paint(HWND hwnd, const RECT& area) {
  const auto it = shown_.find(hwnd);
  if (it == shown_.end() || !it->second.mapped) return;
  RECT copied{};
  std::vector<uint32_t> pixels;
  ReadBackBuffer(hwnd, [&](int width, int height, int stride, const uint32_t* source) {
    const RECT whole{0, 0, width, height};
    if (!IntersectRect(&copied, &area, &whole)) return;
    pixels.reserve(static_cast<size_t>(Width(copied)) * Height(copied));
    for (int y = copied.top; y < copied.bottom; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(source) + y * stride);
      pixels.insert(pixels.end(), row + copied.left, row + copied.right);
    }
  });
  if (pixels.empty()) return;
  const int screen = DefaultScreen(display_);
  const Shown& shown = it->second;
  Visual* visual = shown.argb ? static_cast<Visual*>(argbVisual_) : DefaultVisual(display_, screen);
  XImage* image = XCreateImage(display_, visual, shown.argb ? 32 : 24, ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), Width(copied), Height(copied), 32,
                               Width(copied) * 4);
  if (!image) return;
  const GC gc = shown.argb ? reinterpret_cast<GC>(shown.gc) : DefaultGC(display_, screen);
  XPutImage(display_, shown.xid, gc, image, 0, 0, copied.left, copied.top, Width(copied), Height(copied));
  image->data = nullptr;
  XDestroyImage(image);
  if (it->second.keyed) Shape(it->second, hwnd, it->second.region);
}

HWND X11Presenter::WindowOf(unsigned long xid) const {
  for (const auto& [hwnd, shown] : shown_) {
    if (shown.xid == xid) return hwnd;
  }
  return nullptr;
}

void X11Presenter::HandleEvent(XEvent& event) {
  if (event.type == MappingNotify) {
    XRefreshKeyboardMapping(&event.xmapping);
    return;
  }
  if ((event.type == KeyPress || event.type == KeyRelease) && event.xkey.window == DefaultRootWindow(display_)) {
    if (event.type == KeyPress) HandleHotKey(event);
    return;
  }
  const HWND hwnd = WindowOf(event.xany.window);
  if (!hwnd) return;
  const RECT& rect = shown_[hwnd].rect;
  const bool managed = shown_[hwnd].managed;
  switch (event.type) {
    case Expose: {
      const XExposeEvent& expose = event.xexpose;
      const RECT exposed{expose.x, expose.y, expose.x + expose.width, expose.y + expose.height};
      if (exposeFill_) qw::FillBackBuffer(hwnd, exposed, *exposeFill_);
      Paint(hwnd, exposed);
      RepaintExposed(hwnd, exposed);
      break;
    }
    case ButtonPress:
    case ButtonRelease: HandleButton(hwnd, event, event.type == ButtonPress); break;
    case EnterNotify:
      if (event.xcrossing.mode == NotifyUngrab && movingWindow_ == hwnd) EndManagerMoveSize();
      break;
    case LeaveNotify:
      if (PointerLeftForGood(event.xcrossing)) input_.Forward([] { InjectMouseLeave(); });
      break;
    case MotionNotify:
      if (movingWindow_ == hwnd && swallowRelease_) EndManagerMoveSize();
      input_.Forward([x = rect.left + event.xmotion.x, y = rect.top + event.xmotion.y,
                      keys = MouseKeys(event.xmotion.state)] { InjectMouse(MouseKind::Move, x, y, keys); });
      break;
    case KeyPress:
    case KeyRelease:
      if (managed && event.type == KeyPress) FollowKeyboard(hwnd);
      HandleKey(event, event.type == KeyPress);
      break;
    case FocusIn:
      inputMethod_.SetFocus(event.xfocus.window, true);
      if (managed) HandleFocusIn(hwnd, event);
      break;
    case FocusOut:
      inputMethod_.SetFocus(event.xfocus.window, false);
      ReleaseHeldKeys();
      if (managed && event.xfocus.mode != NotifyGrab && event.xfocus.detail != NotifyInferior) focusLost_ = true;
      break;
    default:
      if (managed) HandleManagerEvent(hwnd, event);
      break;
  }
}

void X11Presenter::HandleManagerEvent(HWND hwnd, XEvent& event) {
  switch (event.type) {
    case ClientMessage:
      if (event.xclient.message_type == atoms_.wmProtocols) HandleProtocol(hwnd, event);
      break;
    case ConfigureNotify: HandleConfigure(hwnd, event); break;
    case PropertyNotify:
      if (event.xproperty.atom == atoms_.wmState || event.xproperty.atom == atoms_.netWmState) HandleStateChange(hwnd);
      break;
    default: break;
  }
}

void X11Presenter::HandleProtocol(HWND hwnd, XEvent& event) {
  const Atom protocol = static_cast<Atom>(event.xclient.data.l[0]);
  const HWND target = KeyboardTarget(hwnd);
  if (protocol == atoms_.netWmPing) {
    properties_.AnswerPing(event);
  } else if (protocol == atoms_.wmDeleteWindow && target == hwnd) {
    // The program's own close path runs, and may refuse.
    ForwardSystemCommand(hwnd, SC_CLOSE);
  } else if (protocol == atoms_.wmDeleteWindow) {
    properties_.RequestActivation(shown_[target].xid);
  } else if (protocol == atoms_.wmTakeFocus) {
    XSetInputFocus(display_, shown_[target].xid, RevertToParent, static_cast<Time>(event.xclient.data.l[1]));
  }
}

// The window manager moved or sized the window: the window system follows.
void X11Presenter::HandleConfigure(HWND hwnd, const XEvent& event) {
  const XConfigureEvent& configure = event.xconfigure;
  Shown& shown = shown_[hwnd];
  if (configure.window != shown.xid || shown.iconic || configure.serial < shown.configureSerial) return;
  int x = configure.x, y = configure.y;
  if (!configure.send_event) {
    // A real event is relative to the manager's frame.
    Window child = 0;
    XTranslateCoordinates(display_, shown.xid, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  }
  const RECT rect{x, y, x + configure.width, y + configure.height};
  if (SameRect(rect, shown.rect)) return;
  shown.rect = rect;
  ForwardManagerMove(hwnd, rect);
}

void X11Presenter::ForwardManagerMove(HWND hwnd, const RECT& rect) {
  ++shown_[hwnd].pendingMoves;
  input_.Forward([this, hwnd, rect] {
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, Width(rect), Height(rect), SWP_NOZORDER | SWP_NOACTIVATE);
    QueueWork([this, hwnd] {
      const auto it = shown_.find(hwnd);
      if (it == shown_.end()) return;
      if (--it->second.pendingMoves == 0) Reconcile();
    });
  });
}

// Minimising, maximising and restoring through the window manager run the
// program's own WM_SYSCOMMAND path.
void X11Presenter::HandleStateChange(HWND hwnd) {
  Shown& shown = shown_[hwnd];
  const ManagerState now = properties_.ReadState(shown.xid);
  const ManagerState before = shown.manager;
  shown.manager = now;
  // A change that only confirms what was asked of the manager is no news.
  if (now.iconic != before.iconic && now.iconic != shown.iconic) {
    if (now.iconic != (IsIconic(hwnd) != FALSE)) {
      ForwardSystemCommand(hwnd, now.iconic ? SC_MINIMIZE : SC_RESTORE);
    } else {
      shown.iconic = now.iconic;
    }
  }
  if (now.maximized != before.maximized && now.maximized != shown.maximized) {
    if (now.maximized != (IsZoomed(hwnd) != FALSE)) {
      ForwardSystemCommand(hwnd, now.maximized ? SC_MAXIMIZE : SC_RESTORE);
    } else {
      shown.maximized = now.maximized;
    }
  }
}

// Until the program has handled the command, the window system's state is
// about to change and nothing is asked of the window manager from it; then
// the window manager's state is where the window is, and whatever the
// program made of the command is asked for from there.
void X11Presenter::ForwardSystemCommand(HWND hwnd, WPARAM command) {
  ++shown_[hwnd].pendingCommands;
  input_.Forward([this, hwnd, command] {
    SendMessageW(hwnd, WM_SYSCOMMAND, command, 0);
    QueueWork([this, hwnd] {
      const auto it = shown_.find(hwnd);
      if (it == shown_.end() || --it->second.pendingCommands > 0) return;
      it->second.iconic = it->second.manager.iconic;
      it->second.maximized = it->second.manager.maximized;
      Reconcile();
    });
  });
}

// The window manager gave the keyboard to a window: it becomes the active one.
void X11Presenter::HandleFocusIn(HWND hwnd, const XEvent& event) {
  const XFocusChangeEvent& focus = event.xfocus;
  if (focus.detail == NotifyInferior || focus.detail == NotifyPointer || focus.mode == NotifyGrab) return;
  focusLost_ = false;
  const HWND target = KeyboardTarget(hwnd);
  if (target != hwnd) {
    // A modal dialog keeps the keyboard away from its disabled owner.
    XSetInputFocus(display_, shown_[target].xid, RevertToParent, CurrentTime);
    properties_.RequestActivation(shown_[target].xid);
    return;
  }
  focused_ = hwnd;
  ForwardActivation(hwnd);
}

// The display gives keys only to the window that holds its keyboard: when
// the window system has another window active (the program activated a
// window the display never showed, or a focus event was missed), it follows
// the display before the key arrives, so the key is not lost.
void X11Presenter::FollowKeyboard(HWND hwnd) {
  if (KeyboardTarget(hwnd) != hwnd || GetForegroundWindow() == hwnd) return;
  focused_ = hwnd;
  ForwardActivation(hwnd);
}

// The keyboard went to another program's window: the program is deactivated.
void X11Presenter::CheckFocusLost() {
  if (!focusLost_) return;
  focusLost_ = false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  if (WindowOf(focus) || !focused_) return;
  ForwardActivation(nullptr, std::exchange(focused_, nullptr));
}

// The window system follows the display's choice of the active window. None
// when another program took the keyboard from `lost`; a window the program
// activated itself meanwhile stays active, and is asked of the window manager.
void X11Presenter::ForwardActivation(HWND hwnd, HWND lost) {
  ++pendingActivations_;
  input_.Forward([this, hwnd, lost] {
    if (hwnd || GetForegroundWindow() == lost) InjectActivation(hwnd);
    QueueWork([this, hwnd] {
      if (--pendingActivations_ > 0) return;
      foreground_ = hwnd;
      Reconcile();
    });
  });
}

HWND X11Presenter::KeyboardTarget(HWND hwnd) const {
  for (int depth = 0; depth < 8 && !IsWindowEnabled(hwnd); ++depth) {
    HWND popup = nullptr;
    for (HWND candidate : TopLevelZOrder()) {
      const auto it = shown_.find(candidate);
      if (it != shown_.end() && it->second.managed && it->second.mapped && GetWindow(candidate, GW_OWNER) == hwnd) {
        popup = candidate;
        break;
      }
    }
    if (!popup) break;
    hwnd = popup;
  }
  return hwnd;
}

bool X11Presenter::HandleRawButton(XEvent& event) {
  if (event.type != GenericEvent || event.xcookie.extension != xinputOpcode_) return false;
  if (XGetEventData(display_, &event.xcookie)) {
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    if (event.xcookie.evtype == XI_RawButtonRelease && raw->detail == Button1 && movingWindow_) {
      swallowRelease_ = true;
      // With the pointer over the window, the manager's last move comes before
      // it lets the pointer go (EnterNotify); elsewhere the release ends it.
      if (!PointerOver(movingWindow_)) EndManagerMoveSize();
    }
    XFreeEventData(display_, &event.xcookie);
  }
  return true;
}

void X11Presenter::FollowServerGeometry(HWND hwnd) {
  const auto it = shown_.find(hwnd);
  XWindowAttributes attributes{};
  if (it == shown_.end() || !XGetWindowAttributes(display_, it->second.xid, &attributes)) return;
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, it->second.xid, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  const RECT rect{x, y, x + attributes.width, y + attributes.height};
  if (SameRect(rect, it->second.rect)) return;
  it->second.rect = rect;
  ForwardManagerMove(hwnd, rect);
}

bool X11Presenter::CompositorRunning() const {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
  return XGetSelectionOwner(display_, XInternAtom(display_, name.c_str(), False)) != None;
}

bool X11Presenter::PointerOver(HWND hwnd) {
  Window root = 0, child = 0;
  int x = 0, y = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  const auto it = shown_.find(hwnd);
  return it != shown_.end() &&
         XQueryPointer(display_, it->second.xid, &root, &child, &x, &y, &windowX, &windowY, &buttons) &&
         windowX >= 0 && windowY >= 0 && windowX < Width(it->second.rect) && windowY < Height(it->second.rect);
}

// The button went up: the window system's move loop ends.
void X11Presenter::EndManagerMoveSize() {
  // The manager may tell of the last move only after it let the pointer go:
  // the loop ends with the window where the server has it.
  FollowServerGeometry(movingWindow_);
  movingWindow_ = nullptr;
  Window root = 0, child = 0;
  int x = 0, y = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &windowX, &windowY, &buttons);
  input_.Forward([x, y] { InjectMouse(MouseKind::LeftUp, x, y); });
}

void X11Presenter::HandleButton(HWND hwnd, const XEvent& event, bool press) {
  const XButtonEvent& button = event.xbutton;
  const RECT& rect = shown_[hwnd].rect;
  const int x = rect.left + button.x, y = rect.top + button.y;
  const UINT keys = MouseKeys(button.state);
  if (button.button == Button4 || button.button == Button5) {
    const int delta = button.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
    if (press) input_.Forward([=] { InjectMouse(MouseKind::Wheel, x, y, keys, delta); });
    return;
  }
  MouseKind kind;
  if (!ButtonKind(button.button, press, &kind)) return;
  if (button.button == Button1 && !press && (movingWindow_ || swallowRelease_)) {
    movingWindow_ = nullptr;
    if (std::exchange(swallowRelease_, false)) return;
  }
  if (press) swallowRelease_ = false;
  // Without a window manager, windows get the keyboard only when asked.
  if (press && !desktop_.ManagerRunning()) XSetInputFocus(display_, button.window, RevertToParent, CurrentTime);
  input_.Forward([=] { InjectMouse(kind, x, y, keys); });
}

// A key press goes through the input method: text it commits without a key
// (composed letters, Chinese) arrives as characters.
void X11Presenter::HandleKey(XEvent& event, bool press) {
  KeyLookup lookup;
  if (press) {
    lookup = inputMethod_.LookUpPress(event);
  } else {
    char ignored[8];
    KeySym keysym = 0;
    XLookupString(&event.xkey, ignored, sizeof ignored, &keysym, nullptr);
    lookup.keysym = keysym;
  }
  const UINT vk = VirtualKeyFromKeysym(lookup.keysym);
  if (!vk || lookup.text.size() > 1) {
    std::wstring text = lookup.text;
    if (text.empty() && press) text = std::wstring(1, CharacterFromKeysym(lookup.keysym));
    for (const wchar_t character : text) {
      if (character) input_.Forward([=] { InjectChar(character); });
    }
    return;
  }
  wchar_t character = 0;
  if (press) {
    const bool control = lookup.text.size() == 1 && lookup.text[0] < 0x20;
    character = control ? lookup.text[0] : CharacterFromKeysym(lookup.keysym);
    if (!character && lookup.text.size() == 1) character = lookup.text[0];
  }
  const bool system = (event.xkey.state & Mod1Mask) != 0 || vk == VK_MENU;
  const UINT scanCode = event.xkey.keycode >= 8 ? event.xkey.keycode - 8 : 0;
  input_.Forward([=] { InjectKey(vk, press, scanCode, system, character); });
  if (press) {
    heldKeys_.insert(vk);
  } else {
    heldKeys_.erase(vk);
  }
}

// Keys still down when the display takes the keyboard away would stay down
// in the window system for good.
void X11Presenter::ReleaseHeldKeys() {
  for (UINT vk : heldKeys_) input_.Forward([vk] { InjectKey(vk, false); });
  heldKeys_.clear();
}

}  // namespace qw::present

namespace qw::present {

void X11Presenter::HotKeyChanged(bool registered, const HotKeyGrab& key) {
  QueueWork([this, registered, key] {
    if (registered) {
      if (!GrabHotKey(key, true)) return;
      std::lock_guard lock(mutex_);
      grabbed_.push_back(key);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      auto it = std::find(grabbed_.begin(), grabbed_.end(), key);
      if (it == grabbed_.end()) return;
      grabbed_.erase(it);
    }
    GrabHotKey(key, false);
  });
}

std::vector<HotKeyGrab> X11Presenter::GrabbedHotKeys() {
  std::lock_guard lock(mutex_);
  return grabbed_;
}

bool X11Presenter::GrabHotKey(const HotKeyGrab& key, bool grab) {
  const unsigned long keysym = KeysymFromVirtualKey(key.vk);
  const KeyCode keycode = keysym ? XKeysymToKeycode(display_, keysym) : 0;
  if (!keycode) return false;
  const Window root = DefaultRootWindow(display_);
  const unsigned int mask = XModifiersOf(key.modifiers);
  XSync(display_, False);
  g_lastXError = Success;
  for (const unsigned int variant : kLockVariants) {
    if (grab) {
      XGrabKey(display_, keycode, mask | variant, root, False, GrabModeAsync, GrabModeAsync);
    } else {
      XUngrabKey(display_, keycode, mask | variant, root);
    }
  }
  XSync(display_, False);
  if (!grab || g_lastXError == Success) return true;
  for (const unsigned int variant : kLockVariants) XUngrabKey(display_, keycode, mask | variant, root);
  XFlush(display_);
  return false;
}

void X11Presenter::HandleHotKey(XEvent& event) {
  const UINT vk = VirtualKeyFromKeysym(XLookupKeysym(&event.xkey, 0));
  const UINT modifiers = HotKeyModifiersOf(event.xkey.state);
  if (vk) input_.Forward([=] { InjectHotKey(modifiers, vk); });
}

}  // namespace qw::present
