// The desktop as the X display has it: whether a window manager runs and what
// it supports, the monitors (XRandR) and the work area (_NET_WORKAREA), which
// the window system's monitor functions answer while the presenter runs.
#pragma once

#include <set>

#include "X11Atoms.h"

union _XEvent;

namespace qw::present {

class X11Desktop {
 public:
  X11Desktop(_XDisplay* display, const X11Atoms& atoms);
  ~X11Desktop();
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  // An EWMH window manager runs on the display.
  bool ManagerRunning() const { return managerWindow_ != 0; }
  // The running window manager lists `atom` in _NET_SUPPORTED.
  bool Supports(unsigned long atom) const { return supported_.count(atom) != 0; }
  // True for an event of the root window or the screen layout (then handled).
  bool HandleEvent(_XEvent& event);

 private:
  void ReadManager();
  void ReadLayout();

  _XDisplay* display_;
  const X11Atoms& atoms_;
  int randrEventBase_ = -1;
  unsigned long managerWindow_ = 0;
  std::set<unsigned long> supported_;
};

}  // namespace qw::present
