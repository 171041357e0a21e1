#include "X11Desktop.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "qw/Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace qw::present {
namespace {

// WM_SETTINGCHANGE's code for a changed work area.
constexpr WPARAM kWorkAreaChanged = 0x002F;

// A window property of 32-bit items (longs in Xlib); empty when absent.
std::vector<unsigned long> ReadLongs(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data && actualType == type && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

// The window manager's check window names itself, or the property is stale.
Window ManagerCheckWindow(Display* display, Atom check) {
  const auto onRoot = ReadLongs(display, DefaultRootWindow(display), check, XA_WINDOW);
  if (onRoot.empty()) return 0;
  const auto onChild = ReadLongs(display, onRoot[0], check, XA_WINDOW);
  return !onChild.empty() && onChild[0] == onRoot[0] ? onRoot[0] : 0;
}

std::vector<MonitorLayout> RandrMonitors(Display* display) {
  std::vector<MonitorLayout> monitors;
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; i < count; ++i) {
    const RECT bounds{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
    const auto at = info[i].primary ? monitors.begin() : monitors.end();
    monitors.insert(at, MonitorLayout{bounds, bounds});
  }
  if (info) XRRFreeMonitors(info);
  return monitors;
}

}  // namespace

X11Desktop::X11Desktop(Display* display, const X11Atoms& atoms) : display_(display), atoms_(atoms) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, PropertyChangeMask);
  int errorBase = 0;
  if (XRRQueryExtension(display, &randrEventBase_, &errorBase)) {
    XRRSelectInput(display, root, RRScreenChangeNotifyMask);
  } else {
    randrEventBase_ = -1;
  }
  ReadManager();
  ReadLayout();
}

X11Desktop::~X11Desktop() { SetDisplayMonitors({}); }

bool X11Desktop::HandleEvent(XEvent& event) {
  if (randrEventBase_ >= 0 && event.type == randrEventBase_ + RRScreenChangeNotify) {
    XRRUpdateConfiguration(&event);
    ReadLayout();
    PostMessageW(HWND_BROADCAST, WM_DISPLAYCHANGE, 24, 0);
    return true;
  }
  if (event.type != PropertyNotify || event.xproperty.window != DefaultRootWindow(display_)) return false;
  const Atom changed = event.xproperty.atom;
  if (changed == atoms_.netSupportingWmCheck || changed == atoms_.netSupported) ReadManager();
  if (changed == atoms_.netWorkArea || changed == atoms_.netCurrentDesktop) {
    ReadLayout();
    PostMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, kWorkAreaChanged, 0);
  }
  return true;
}

void X11Desktop::ReadManager() {
  managerWindow_ = ManagerCheckWindow(display_, atoms_.netSupportingWmCheck);
  supported_.clear();
  if (!managerWindow_) return;
  for (const unsigned long atom : ReadLongs(display_, DefaultRootWindow(display_), atoms_.netSupported, XA_ATOM)) {
    supported_.insert(atom);
  }
}

// Each monitor's work area is the part of the manager's work area on it.
void X11Desktop::ReadLayout() {
  std::vector<MonitorLayout> monitors = RandrMonitors(display_);
  if (monitors.empty()) {
    const int screen = DefaultScreen(display_);
    const RECT bounds{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
    monitors.push_back(MonitorLayout{bounds, bounds});
  }
  const Window root = DefaultRootWindow(display_);
  const auto areas = ReadLongs(display_, root, atoms_.netWorkArea, XA_CARDINAL);
  const auto current = ReadLongs(display_, root, atoms_.netCurrentDesktop, XA_CARDINAL);
  const size_t desktop = current.empty() ? 0 : current[0];
  if (areas.size() >= (desktop + 1) * 4) {
    const auto* area = &areas[desktop * 4];
    const RECT work{static_cast<LONG>(area[0]), static_cast<LONG>(area[1]), static_cast<LONG>(area[0] + area[2]),
                    static_cast<LONG>(area[1] + area[3])};
    for (MonitorLayout& monitor : monitors) {
      RECT part{};
      if (IntersectRect(&part, &monitor.bounds, &work)) monitor.work = part;
    }
  }
  SetDisplayMonitors(monitors);
}

}  // namespace qw::present
