// The X atoms the presenter speaks to the window manager with, interned once.
#pragma once

struct _XDisplay;

namespace qw::present {

struct X11Atoms {
  explicit X11Atoms(_XDisplay* display);

  unsigned long utf8String;
  unsigned long wmProtocols;
  unsigned long wmDeleteWindow;
  unsigned long wmTakeFocus;
  unsigned long wmState;
  unsigned long wmChangeState;
  unsigned long motifHints;
  unsigned long netSupported;
  unsigned long netSupportingWmCheck;
  unsigned long netWmName;
  unsigned long netWmIconName;
  unsigned long netWmIcon;
  unsigned long netWmPid;
  unsigned long netWmPing;
  unsigned long netWmWindowType;
  unsigned long typeNormal;
  unsigned long typeDialog;
  unsigned long typePopupMenu;
  unsigned long typeDropdownMenu;
  unsigned long typeTooltip;
  unsigned long netWmState;
  unsigned long stateAbove;
  unsigned long stateFullscreen;
  unsigned long stateSkipTaskbar;
  unsigned long stateSkipPager;
  unsigned long stateHidden;
  unsigned long stateMaximizedVert;
  unsigned long stateMaximizedHorz;
  unsigned long netActiveWindow;
  unsigned long netWmMoveResize;
  unsigned long netWorkArea;
  unsigned long netCurrentDesktop;
  unsigned long netWmWindowOpacity;
};

}  // namespace qw::present
