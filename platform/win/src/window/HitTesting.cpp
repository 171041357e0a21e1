/*
 * Finds the window under a point. HitTestScreen walks the visible top-level windows from the front
 * and descends through their children, asking each candidate with WM_NCHITTEST, so it returns a
 * hit code along with the window. ChildAt looks at the direct children of one parent and filters
 * them by flags. Both rely on PointInWindow, which respects window regions.
 */
#include <windows.h>

#include "HitTesting.h"

#include "qw/WindowState.h"
#include "win/gdi.h"

namespace qw::window {
namespace {

bool IsVisible(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }
bool IsDisabled(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_DISABLED) != 0; }

LRESULT AskHitTest(HWND hwnd, POINT screen) {
  return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
}

bool InClientArea(HWND hwnd, POINT screen) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // The rectangle is converted as two points, its top left and bottom right corners.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return PtInRect(&client, screen) != FALSE;
}

// The deepest window under the point answers first; a child that is transparent there hands the
// point to the windows beneath it, and its parent is asked last. A disabled window keeps the point
// from its children, and a disabled child takes it from its parent's other children and gives it to
// the parent.
HitResult HitWindow(HWND hwnd, POINT screen) {
  if (!IsDisabled(hwnd) && InClientArea(hwnd, screen)) {
    // Siblings are visited from the top of the z-order down, so the first one that accepts the
    // point is the one the user sees.
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsVisible(child) || !PointInWindow(child, screen)) continue;
      if (IsDisabled(child)) break;
      const HitResult below = HitWindow(child, screen);
      if (below.code != HTTRANSPARENT) return below;
    }
  }
  return HitResult{hwnd, AskHitTest(hwnd, screen)};
}

}  // namespace

bool PointInWindow(HWND hwnd, POINT screen) {
  WindowPaintState state{};
  if (!GetWindowPaintState(hwnd, &state) || !PtInRect(&state.windowOnScreen, screen)) return false;
  // Without a region the whole rectangle counts. A region is relative to the window's corner: for
  // a window at (100, 50), screen point (130, 60) is tested as (30, 10).
  return !state.region ||
         PtInRegion(state.region, screen.x - state.windowOnScreen.left, screen.y - state.windowOnScreen.top);
}

HitResult HitTestScreen(POINT screen) {
  for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT)) {
    if (!IsVisible(top) || !PointInWindow(top, screen)) continue;
    const HitResult hit = HitWindow(top, screen);
    // A transparent answer passes the point on to the next top-level window behind.
    if (hit.code != HTTRANSPARENT) return hit;
  }
  return HitResult{};
}

}  // namespace qw::window

using namespace qw::window;

namespace {

// Returns null when the point lies outside the parent's client area, and the parent itself when no
// child qualifies. Grandchildren are not searched.
HWND ChildAt(HWND parent, POINT client, UINT flags, bool skipStatic) {
  POINT screen = client;
  if (!ClientToScreen(parent, &screen)) return nullptr;
  RECT area{};
  GetClientRect(parent, &area);
  if (!PtInRect(&area, client)) return nullptr;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if ((flags & CWP_SKIPINVISIBLE) && !(style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) continue;
    if (!PointInWindow(child, screen)) continue;
    // Comes after the cheaper tests because it sends a message to the child. The child's answer
    // decides, not its class.
    if (skipStatic && SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) {
      continue;
    }
    return child;
  }
  return parent;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HWND WINAPI WindowFromPoint(POINT Point) { return HitTestScreen(Point).hwnd; }

HWND WINAPI ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) { return ChildAt(hwnd, pt, flags, false); }

HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  // CWP_ALL is zero, so hidden, disabled and transparent children all count.
  return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

HWND WINAPI RealChildWindowFromPoint(HWND hwndParent, POINT ptParentClientCoords) {
  return ChildAt(hwndParent, ptParentClientCoords, CWP_SKIPINVISIBLE, true);
}

WIN_EXTERN_C_END
