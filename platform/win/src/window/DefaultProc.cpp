/*
 * Gives the default answers to window messages about the frame, mouse, cursor, colours and show
 * commands. DefaultWindowBehaviour routes each message to a helper and returns false for those it
 * does not cover. Helpers often act by sending another message, so a press on the close button
 * becomes WM_SYSCOMMAND and then WM_CLOSE, and the window can step in at either stage. Child
 * windows offer cursor, activation, wheel and context menu messages to their parent, which lets
 * them climb the window tree. Window table entries are reached under WaitMutex, which is released
 * before any message is sent.
 */
#include <windows.h>

#include "DefaultProc.h"

#include <algorithm>
#include <mutex>

#include "FramePainter.h"
#include "KeyboardLayouts.h"
#include "NonClient.h"
#include "ScrollBarFrame.h"
#include "ScrollBarState.h"
#include "ScrollBarTracker.h"
#include "SizeMoveLoop.h"
#include "WindowIdentity.h"
#include "qw/WaitCore.h"
#include "user/MessageCore.h"
#include "user/WindowTable.h"

using namespace qw;
using namespace qw::user;

namespace qw::window {
namespace {

bool IsChild(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

// The coordinates are signed 16-bit halves, which matters for monitors left of or above the
// primary one: a low word of 0xFFF6 is x = -10.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

LRESULT CalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
  // With a nonzero wParam, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
  // proposed window; otherwise it points to a bare RECT. Either way the window rectangle is
  // replaced in place by the client rectangle.
  RECT* rect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
  *rect = DefaultClientRect(*rect, style, exStyle);
  return 0;
}

LPCWSTR CursorForHit(LRESULT hit) {
  switch (hit) {
    case HTLEFT: case HTRIGHT: return IDC_SIZEWE;
    case HTTOP: case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

HCURSOR ClassCursor(HWND hwnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  return window ? window->windowClass->info.hCursor : nullptr;
}

// The class background: a brush, or a system colour index plus one.
HBRUSH ClassBackground(HWND hwnd) {
  HBRUSH brush = nullptr;
  {
    // The lock covers just the table lookup and ends before the brush is resolved.
    std::lock_guard lock(WaitMutex());
    const Window* window = WindowTable::Instance().Find(hwnd);
    if (window) brush = window->windowClass->info.hbrBackground;
  }
  const auto value = reinterpret_cast<UINT_PTR>(brush);
  // COLOR_WINDOW is 5, so a class that stores COLOR_WINDOW + 1 holds 6 and gets the brush for
  // index 5. The added one keeps index 0 distinct from a null brush. Larger values are taken as
  // real brush handles.
  if (value > 0 && value <= COLOR_GRADIENTINACTIVECAPTION + 1) return GetSysColorBrush(static_cast<int>(value - 1));
  return brush;
}

LRESULT EraseBackground(HWND hwnd, HDC dc) {
  const HBRUSH brush = ClassBackground(hwnd);
  // FALSE reports that the background was not erased, which is the answer for a class without a
  // brush.
  if (!brush) return FALSE;
  RECT area{};
  GetClipBox(dc, &area);
  FillRect(dc, &area, brush);
  return TRUE;
}

LRESULT SetCursorFor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The parent goes first, and a nonzero answer means it has set the cursor. If the parent also
  // ends up here, it asks its own parent in turn.
  if (IsChild(hwnd) && SendMessageW(GetParent(hwnd), WM_SETCURSOR, wParam, lParam)) return TRUE;
  // The cast restores negative codes: HTERROR is -2 but arrives as 65534 in the low word.
  const LRESULT hit = static_cast<SHORT>(LOWORD(lParam));
  if (hit == HTCLIENT) {
    const HCURSOR cursor = ClassCursor(hwnd);
    // A class without a cursor keeps the current shape, leaving the window free to set its own.
    if (!cursor) return FALSE;
    SetCursor(cursor);
    return TRUE;
  }
  if (hit == HTERROR || hit == HTNOWHERE) return FALSE;
  SetCursor(LoadCursorW(nullptr, CursorForHit(hit)));
  return TRUE;
}

LRESULT MouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (IsChild(hwnd)) {
    const LRESULT parentAnswer = SendMessageW(GetParent(hwnd), WM_MOUSEACTIVATE, wParam, lParam);
    // Zero from the parent means it made no decision, so the child falls back to plain activation.
    if (parentAnswer) return parentAnswer;
  }
  return MA_ACTIVATE;
}

// Relies on the eight border and corner codes being consecutive, from HTLEFT (10) to HTBOTTOMRIGHT
// (17).
bool IsSizingHit(LRESULT hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

void ToggleMaximized(HWND hwnd) { ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_MAXIMIZE); }

LRESULT NonClientButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const LRESULT hit = static_cast<LRESULT>(wParam);
  if (hit == HTVSCROLL || hit == HTHSCROLL) {
    TrackScrollBar(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, PointOf(lParam));
    return 0;
  }
  const bool zoomed = IsZoomed(hwnd) != FALSE;
  // A maximized window can be neither moved nor sized by its frame, so such a press matches no
  // branch and does nothing.
  if ((hit == HTCAPTION && !zoomed) || (IsSizingHit(hit) && !zoomed)) {
    RunSizeMoveLoop(hwnd, hit, PointOf(lParam));
  } else if (hit == HTCLOSE) {
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
  } else if (hit == HTMINBUTTON) {
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
  } else if (hit == HTMAXBUTTON) {
    SendMessageW(hwnd, WM_SYSCOMMAND, zoomed ? SC_RESTORE : SC_MAXIMIZE, lParam);
  }
  return 0;
}

LRESULT SystemCommand(HWND hwnd, WPARAM wParam) {
  // The low four bits of a system command are reserved for the system and must be masked off
  // before comparing: 0xF063 still means SC_CLOSE, 0xF060.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    default: break;
  }
  return 0;
}

bool HasTrackingLimits(HWND hwnd) {
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, and either one is enough to pass
  // this test.
  return !(style & WS_CHILD) && (style & (WS_THICKFRAME | WS_CAPTION));
}

// Clamps a new size of a framed top-level window to what WM_GETMINMAXINFO allows.
void ClampToTrackingLimits(HWND hwnd, WINDOWPOS* pos) {
  if ((pos->flags & SWP_NOSIZE) || !HasTrackingLimits(hwnd) || IsZoomed(hwnd) || IsIconic(hwnd)) return;
  MINMAXINFO info{};
  // The limits are filled in before the window is asked, so a window that ignores WM_GETMINMAXINFO
  // keeps the system defaults.
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  info.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // std::clamp requires that the lower bound does not exceed the upper one. If a window answers
  // with minimum 300 and maximum 200, the inner max makes the range 300 to 300, so the minimum
  // wins.
  pos->cx = std::clamp<int>(pos->cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
  pos->cy = std::clamp<int>(pos->cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
}

// The system colours a control draws with unless its parent chooses others.
LRESULT ControlColors(UINT message, WPARAM wParam) {
  const bool windowLike = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  const int background = windowLike ? COLOR_WINDOW : COLOR_3DFACE;
  const HDC dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(background));
  // The brush matches the background colour set on the DC, so the cells behind the text blend with
  // the filled control. It is a system brush, which the receiver must not delete.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

void SetRedraw(HWND hwnd, bool redraw) {
  std::lock_guard lock(WaitMutex());
  if (Window* window = WindowTable::Instance().Find(hwnd)) window->redrawOff = !redraw;
  NotePaintStateChange();
}

}  // namespace

// The result is set to 0 before the switch, so it is written even when the function returns false.
bool DefaultWindowBehaviour(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_NCCALCSIZE: *result = CalcSize(hwnd, wParam, lParam); return true;
    case WM_NCHITTEST: *result = DefaultHitTest(hwnd, PointOf(lParam)); return true;
    case WM_SETCURSOR: *result = SetCursorFor(hwnd, wParam, lParam); return true;
    case WM_MOUSEACTIVATE: *result = MouseActivate(hwnd, wParam, lParam); return true;
    case WM_NCLBUTTONDOWN: *result = NonClientButtonDown(hwnd, wParam, lParam); return true;
    case WM_NCLBUTTONDBLCLK:
      // The second press of a quick pair arrives as a double click instead of a button down.
      // Treating it as a press keeps rapid clicks on a scroll bar from being lost.
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) *result = NonClientButtonDown(hwnd, wParam, lParam);
      if (wParam == HTCAPTION && (GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX)) ToggleMaximized(hwnd);
      return true;
    case WM_SYSCOMMAND: *result = SystemCommand(hwnd, wParam); return true;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && !IsChild(hwnd)) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case WM_WINDOWPOSCHANGING: ClampToTrackingLimits(hwnd, reinterpret_cast<WINDOWPOS*>(lParam)); return true;
    case WM_NCACTIVATE:
      // Here wParam holds the new state, which the caption must show already. Answering TRUE lets
      // the activation change go ahead.
      PaintWindowFrame(hwnd, wParam != FALSE);
      *result = TRUE;
      return true;
    case WM_NCPAINT:
      // WM_NCPAINT does not say whether the window is active, so that is looked up.
      PaintWindowFrame(hwnd, GetActiveWindow() == hwnd);
      PaintWindowScrollBars(hwnd);
      return true;
    case WM_NCDESTROY: ForgetScrollBars(hwnd); return true;
    case WM_CANCELMODE:
      // An interrupted window leaves every mode: the menu loop and the capture.
      EndMenu();
      // A capture held by another window is left alone.
      if (GetCapture() == hwnd) ReleaseCapture();
      return true;
    case WM_ERASEBKGND: *result = EraseBackground(hwnd, reinterpret_cast<HDC>(wParam)); return true;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: *result = ControlColors(message, wParam); return true;
    case WM_SETREDRAW: SetRedraw(hwnd, wParam != 0); return true;
    case WM_SETICON: *result = SetWindowIcon(hwnd, wParam, reinterpret_cast<HICON>(lParam)); return true;
    case WM_GETICON: *result = WindowIcon(hwnd, wParam); return true;
    case WM_INPUTLANGCHANGEREQUEST: *result = DefaultInputLanguageRequest(hwnd, wParam, lParam); return true;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      // A top-level window has nowhere to pass the message, so it ends here with result 0.
      if (IsChild(hwnd)) *result = SendMessageW(GetParent(hwnd), message, wParam, lParam);
      return true;
    default: return false;
  }
}

}  // namespace qw::window
