// What the drawing and presenting layers need from the window table, and the
// hooks through which they plug into painting.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"

namespace qw {

struct WindowPaintState {
  RECT windowOnScreen;  // the window rectangle in screen coordinates
  RECT client;          // the client rectangle in client coordinates
  RECT clientOnScreen;  // the client rectangle in screen coordinates
  bool visible;         // visible together with every parent
  HRGN region;          // the window region, or null
  bool hasInvalid;
  RECT invalid;  // bounding rectangle of the invalid area, client coordinates
  bool redraw;   // false while WM_SETREDRAW FALSE holds
};

// What the presenter needs to compose a top-level window on the desktop.
struct WindowLayerState {
  bool layered;          // WS_EX_LAYERED
  DWORD flags;           // LWA_COLORKEY, LWA_ALPHA
  COLORREF colorKey;
  BYTE alpha;
  bool topmost;
  // Set by UpdateLayeredWindow with ULW_ALPHA: the back buffer holds
  // premultiplied ARGB whose alpha counts per pixel.
  bool perPixelAlpha;
};
bool GetWindowLayerState(HWND hwnd, WindowLayerState* state);
// Top-level windows from the top of the z-order down (topmost ones first).
std::vector<HWND> TopLevelZOrder();

// What happened to a top-level window, for the presenter.
enum class TopLevelEvent {
  Created,
  Destroyed,
  Shown,
  Hidden,
  Moved,      // moved or resized
  Restacked,  // its place in the z-order changed
  RegionChanged,
  LayerChanged,  // extended style or layered attributes
  TextChanged,
  IconChanged,   // WM_SETICON
};
// Told of every event of a top-level window, on the thread that caused it,
// with no window-system lock held. Null removes the observer.
using TopLevelObserver = void (*)(HWND hwnd, TopLevelEvent event);
void SetTopLevelObserver(TopLevelObserver observer);

// What the desktop's window manager is told of a top-level window.
struct WindowIdentity {
  std::wstring text;
  std::wstring className;
  HWND owner;
  DWORD style;
  DWORD exStyle;
  DWORD classStyle;
  HICON bigIcon;    // WM_SETICON ICON_BIG, else the class icon
  HICON smallIcon;  // WM_SETICON ICON_SMALL, else the class's small icon
};
// Reads the window table only (no message is sent); false for a dead window.
bool GetWindowIdentity(HWND hwnd, WindowIdentity* identity);

// Hands a move (HTCAPTION) or size (a border's hit code) with the mouse,
// which went down at `start` (screen), to the display's window manager.
// True when the manager took it: it moves the window, and the button going up
// ends the window system's own loop. Called on the window's thread. Null
// removes the handler.
using MoveSizeHandler = bool (*)(HWND topLevel, LRESULT hit, POINT start);
void SetMoveSizeHandler(MoveSizeHandler handler);

// False for a dead window.
bool GetWindowPaintState(HWND hwnd, WindowPaintState* state);
// Stores the region handle that belongs to the window (the drawing layer owns the object).
bool SetWindowRegionHandle(HWND hwnd, HRGN region);

// Bounding box of a region, for InvalidateRgn. Without a resolver, a region
// invalidates the whole client area.
using RegionBoundsFn = bool (*)(HRGN region, RECT* bounds);
void SetRegionBoundsResolver(RegionBoundsFn resolver);

// The device context BeginPaint hands out, clipped to `paint` (client
// coordinates). Without a provider BeginPaint gives a null DC.
using BeginPaintDcFn = HDC (*)(HWND hwnd, const RECT& paint);
using EndPaintDcFn = void (*)(HWND hwnd, HDC dc);
void SetPaintDcProvider(BeginPaintDcFn begin, EndPaintDcFn end);

}  // namespace qw
