#include "X11Atoms.h"

#include <X11/Xlib.h>

#include <iterator>

namespace qw::present {

X11Atoms::X11Atoms(Display* display) {
  struct Named {
    const char* name;
    unsigned long* atom;
  };
  const Named named[] = {
      {"UTF8_STRING", &utf8String},
      {"WM_PROTOCOLS", &wmProtocols},
      {"WM_DELETE_WINDOW", &wmDeleteWindow},
      {"WM_TAKE_FOCUS", &wmTakeFocus},
      {"WM_STATE", &wmState},
      {"WM_CHANGE_STATE", &wmChangeState},
      {"_MOTIF_WM_HINTS", &motifHints},
      {"_NET_SUPPORTED", &netSupported},
      {"_NET_SUPPORTING_WM_CHECK", &netSupportingWmCheck},
      {"_NET_WM_NAME", &netWmName},
      {"_NET_WM_ICON_NAME", &netWmIconName},
      {"_NET_WM_ICON", &netWmIcon},
      {"_NET_WM_PID", &netWmPid},
      {"_NET_WM_PING", &netWmPing},
      {"_NET_WM_WINDOW_TYPE", &netWmWindowType},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &typeNormal},
      {"_NET_WM_WINDOW_TYPE_DIALOG", &typeDialog},
      {"_NET_WM_WINDOW_TYPE_POPUP_MENU", &typePopupMenu},
      {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", &typeDropdownMenu},
      {"_NET_WM_WINDOW_TYPE_TOOLTIP", &typeTooltip},
      {"_NET_WM_STATE", &netWmState},
      {"_NET_WM_STATE_ABOVE", &stateAbove},
      {"_NET_WM_STATE_FULLSCREEN", &stateFullscreen},
      {"_NET_WM_STATE_SKIP_TASKBAR", &stateSkipTaskbar},
      {"_NET_WM_STATE_SKIP_PAGER", &stateSkipPager},
      {"_NET_WM_STATE_HIDDEN", &stateHidden},
      {"_NET_WM_STATE_MAXIMIZED_VERT", &stateMaximizedVert},
      {"_NET_WM_STATE_MAXIMIZED_HORZ", &stateMaximizedHorz},
      {"_NET_ACTIVE_WINDOW", &netActiveWindow},
      {"_NET_WM_MOVERESIZE", &netWmMoveResize},
      {"_NET_WORKAREA", &netWorkArea},
      {"_NET_CURRENT_DESKTOP", &netCurrentDesktop},
      {"_NET_WM_WINDOW_OPACITY", &netWmWindowOpacity},
  };
  constexpr int kCount = static_cast<int>(std::size(named));
  char* names[kCount];
  Atom atoms[kCount];
  for (int i = 0; i < kCount; ++i) names[i] = const_cast<char*>(named[i].name);
  XInternAtoms(display, names, kCount, False, atoms);
  for (int i = 0; i < kCount; ++i) *named[i].atom = atoms[i];
}

}  // namespace qw::present
