#include "X11Presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <string>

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
#include <X11/extensions/shape.h>

namespace qw::present {

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | FocusChangeMask;

// X errors for windows that went away meanwhile are expected; the default
// handler would end the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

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
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      cursor_(XCreateFontCursor(display, FontCursorShape(nullptr))),
      blankCursor_(CreateBlankCursor(display)),
      inputMethod_(display),
      thread_([this] { Loop(); }) {}

X11Presenter::~X11Presenter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  thread_.join();
  inputMethod_.Close();
  for (const auto& [hwnd, shown] : shown_) XDestroyWindow(display_, shown.xid);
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

void X11Presenter::Wake() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
}

void X11Presenter::Loop() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    ReconcileIfChanged();
    PaintDirty();
    RunQueuedWork();
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (!inputMethod_.Filter(event)) HandleEvent(event);
    }
    XFlush(display_);
    WaitForActivity();
  }
}

void X11Presenter::WaitForActivity() {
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
    const bool shows = state.visible && !IsIconic(hwnd) && !IsRectEmpty(&state.windowOnScreen);
    const auto it = shown_.find(hwnd);
    if (!shows) {
      if (it != shown_.end() && it->second.mapped) {
        XUnmapWindow(display_, it->second.xid);
        it->second.mapped = false;
      }
      continue;
    }
    Present(hwnd, state.windowOnScreen, state.region);
    stacking.push_back(shown_[hwnd].xid);
  }
  for (auto it = shown_.begin(); it != shown_.end();) {
    const HWND hwnd = (it++)->first;
    if (!alive.count(hwnd)) Forget(hwnd);
  }
  Restack(stacking);
  UpdateCursor();
}

void X11Presenter::Present(HWND hwnd, const RECT& rect, HRGN region) {
  const auto it = shown_.find(hwnd);
  Shown& shown = it != shown_.end() ? it->second : CreateShown(hwnd, rect);
  Place(shown, hwnd, rect);
  Shape(shown, hwnd, region);
  SetOpacity(shown, hwnd);
  if (shown.mapped) return;
  XMapWindow(display_, shown.xid);
  shown.mapped = true;
  Paint(hwnd, RECT{0, 0, Width(rect), Height(rect)});
}

X11Presenter::Shown& X11Presenter::CreateShown(HWND hwnd, const RECT& rect) {
  XSetWindowAttributes attributes{};
  // The window system places its windows itself and draws their frames.
  attributes.override_redirect = True;
  attributes.event_mask = kEventMask;
  attributes.background_pixmap = None;
  attributes.cursor = cursorShown_ ? cursor_ : blankCursor_;
  Shown& shown = shown_[hwnd];
  shown.rect = rect;
  shown.xid = XCreateWindow(display_, DefaultRootWindow(display_), rect.left, rect.top, Width(rect), Height(rect), 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWEventMask | CWBackPixmap | CWCursor, &attributes);
  if (const long methodEvents = inputMethod_.Attach(shown.xid)) XSelectInput(display_, shown.xid, kEventMask | methodEvents);
  return shown;
}

void X11Presenter::Place(Shown& shown, HWND hwnd, const RECT& rect) {
  if (SameRect(shown.rect, rect)) return;
  const bool resized = Width(rect) != Width(shown.rect) || Height(rect) != Height(shown.rect);
  shown.rect = rect;
  XMoveResizeWindow(display_, shown.xid, rect.left, rect.top, Width(rect), Height(rect));
  if (resized && shown.mapped) Paint(hwnd, RECT{0, 0, Width(rect), Height(rect)});
}

void X11Presenter::Shape(Shown& shown, HWND hwnd, HRGN region) {
  WindowLayerState layer{};
  const bool keyed = GetWindowLayerState(hwnd, &layer) && layer.layered && (layer.flags & LWA_COLORKEY);
  if (!keyed && !shown.keyed && shown.region == region) return;
  shown.region = region;
  shown.keyed = keyed;
  if (keyed) {
    SetShape(shown, ColourKeyShape(hwnd, layer.colorKey, region));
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
  XDestroyWindow(display_, it->second.xid);
  shown_.erase(it);
}

void X11Presenter::Restack(const std::vector<unsigned long>& stacking) {
  if (stacking == stacking_) return;
  stacking_ = stacking;
  std::vector<Window> windows(stacking.begin(), stacking.end());
  if (!windows.empty()) XRestackWindows(display_, windows.data(), static_cast<int>(windows.size()));
}

void X11Presenter::UpdateCursor() {
  const CursorState state = CurrentCursor();
  if (state.cursor == cursorHandle_ && state.shown == cursorShown_) return;
  if (state.cursor != cursorHandle_) {
    XFreeCursor(display_, cursor_);
    cursor_ = XCreateFontCursor(display_, FontCursorShape(state.cursor));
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
  XImage* image = XCreateImage(display_, DefaultVisual(display_, screen), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), Width(copied), Height(copied), 32,
                               Width(copied) * 4);
  if (!image) return;
  XPutImage(display_, it->second.xid, DefaultGC(display_, screen), image, 0, 0, copied.left, copied.top,
            Width(copied), Height(copied));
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
  const HWND hwnd = WindowOf(event.xany.window);
  if (!hwnd) return;
  const RECT& rect = shown_[hwnd].rect;
  switch (event.type) {
    case Expose: {
      const XExposeEvent& expose = event.xexpose;
      Paint(hwnd, RECT{expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
      break;
    }
    case ButtonPress:
    case ButtonRelease: HandleButton(hwnd, event, event.type == ButtonPress); break;
    case MotionNotify:
      input_.Forward([x = rect.left + event.xmotion.x, y = rect.top + event.xmotion.y,
                      keys = MouseKeys(event.xmotion.state)] { InjectMouse(MouseKind::Move, x, y, keys); });
      break;
    case KeyPress:
    case KeyRelease: HandleKey(event, event.type == KeyPress); break;
    case FocusIn: inputMethod_.SetFocus(event.xfocus.window, true); break;
    case FocusOut:
      inputMethod_.SetFocus(event.xfocus.window, false);
      ReleaseHeldKeys();
      break;
    default: break;
  }
}

void X11Presenter::HandleButton(HWND hwnd, const XEvent& event, bool press) {
  const XButtonEvent& button = event.xbutton;
  const RECT& rect = shown_[hwnd].rect;
  const int x = rect.left + button.x, y = rect.top + button.y;
  const UINT keys = MouseKeys(button.state);
  if (button.button == Button4 || button.button == Button5) {
    const int delta = button.button == Button4 ? 1 : -1;
    if (press) input_.Forward([=] { InjectMouse(MouseKind::Wheel, x, y, keys, delta); });
    return;
  }
  MouseKind kind;
  if (!ButtonKind(button.button, press, &kind)) return;
  // Override-redirect windows get the keyboard only when asked.
  if (press) XSetInputFocus(display_, button.window, RevertToParent, CurrentTime);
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
