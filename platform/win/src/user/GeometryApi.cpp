// Rectangles, z-order, visibility, enabled state, focus, activation and capture.
#include <algorithm>
#include <mutex>

#include "CurrentQueue.h"
#include "PaintState.h"
#include "WindowTable.h"
#include "WindowTree.h"
#include "qw/Platform.h"
#include "qw/WaitCore.h"

using namespace qw;
using namespace qw::user;

namespace {

Window* FindOrFail(HWND hwnd) {
  Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

void Restack(Window& window, HWND insertAfter) {
  auto& siblings = WindowTable::Instance().SiblingsOf(window);
  if (insertAfter == window.handle) return;
  auto current = std::find(siblings.begin(), siblings.end(), window.handle);
  if (current == siblings.end()) return;
  siblings.erase(current);
  if (insertAfter == HWND_BOTTOM) {
    siblings.push_back(window.handle);
    return;
  }
  auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
  siblings.insert(after == siblings.end() ? siblings.begin() : std::next(after), window.handle);
}

bool Prepare(HWND hwnd, WINDOWPOS* pos) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hwnd);
  if (!window) return false;
  if (pos->flags & SWP_NOMOVE) {
    pos->x = window->rect.left;
    pos->y = window->rect.top;
  }
  if (pos->flags & SWP_NOSIZE) {
    pos->cx = window->rect.right - window->rect.left;
    pos->cy = window->rect.bottom - window->rect.top;
  }
  return true;
}

bool Apply(WINDOWPOS* pos) {
  std::lock_guard lock(WaitMutex());
  Window* window = FindOrFail(pos->hwnd);
  if (!window) return false;
  const RECT old = window->rect;
  const RECT updated{pos->x, pos->y, pos->x + std::max(pos->cx, 0), pos->y + std::max(pos->cy, 0)};
  const bool moved = updated.left != old.left || updated.top != old.top;
  const bool resized = updated.right - updated.left != old.right - old.left ||
                       updated.bottom - updated.top != old.bottom - old.top;
  window->rect = updated;
  if (!moved) pos->flags |= SWP_NOMOVE;
  if (!resized) pos->flags |= SWP_NOSIZE;
  if (!(pos->flags & SWP_NOZORDER)) Restack(*window, pos->hwndInsertAfter);
  const bool shown = (pos->flags & SWP_SHOWWINDOW) && !(window->style & WS_VISIBLE);
  if (pos->flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
  if (pos->flags & SWP_HIDEWINDOW) window->style &= ~static_cast<DWORD>(WS_VISIBLE);
  if ((shown || resized) && !(pos->flags & SWP_NOREDRAW)) AddInvalid(*window, ClientRectOf(*window), true);
  return true;
}

bool ActivatesOnShow(int command) {
  return command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
         command == SW_RESTORE || command == SW_SHOWDEFAULT;
}

POINT OriginOf(HWND hwnd, bool* ok) {
  std::lock_guard lock(WaitMutex());
  *ok = true;
  if (!hwnd) return POINT{0, 0};
  const Window* window = FindOrFail(hwnd);
  if (!window) {
    *ok = false;
    return POINT{0, 0};
  }
  return ClientOriginOnScreen(*window);
}

bool IsSameThreadWindow(HWND hwnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hwnd);
  return window && window->threadId == CurrentThreadId();
}

HWND RootWindow(HWND hwnd) {
  std::lock_guard lock(WaitMutex());
  Window* window = WindowTable::Instance().Find(hwnd);
  return window ? RootOf(*window).handle : nullptr;
}

// Replaces one of the queue's state handles and returns the previous one.
HWND Exchange(HWND ThreadQueue::*state, HWND hwnd) {
  std::lock_guard lock(WaitMutex());
  ThreadQueue& queue = CurrentQueue();
  const HWND previous = queue.*state;
  queue.*state = hwnd;
  return previous;
}

HWND Current(HWND ThreadQueue::*state) {
  std::lock_guard lock(WaitMutex());
  return CurrentQueue().*state;
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hWnd);
  if (!window) return FALSE;
  const POINT origin = ClientOriginOnScreen(*window);
  const RECT client = ClientRectOf(*window);
  *lpRect = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hWnd);
  if (!window) return FALSE;
  *lpRect = ClientRectOf(*window);
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
  if (!Prepare(hWnd, &pos)) return FALSE;
  if (!(uFlags & SWP_NOSENDCHANGING)) SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!Apply(&pos)) return FALSE;
  SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  bool ok = false;
  const POINT origin = OriginOf(hWnd, &ok);
  if (!ok) return FALSE;
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  bool ok = false;
  const POINT origin = OriginOf(hWnd, &ok);
  if (!ok) return FALSE;
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  bool fromOk = false;
  bool toOk = false;
  const POINT from = OriginOf(hWndFrom, &fromOk);
  const POINT to = OriginOf(hWndTo, &toOk);
  if (!fromOk || !toOk) return 0;
  const LONG dx = from.x - to.x;
  const LONG dy = from.y - to.y;
  for (UINT i = 0; i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  SetLastError(ERROR_SUCCESS);
  return MAKELONG(static_cast<SHORT>(dx), static_cast<SHORT>(dy));
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  const LONG style = GetWindowLongW(hWnd, GWL_STYLE);
  if (!IsWindow(hWnd)) return FALSE;
  const bool wasVisible = (style & WS_VISIBLE) != 0;
  const bool show = nCmdShow != SW_HIDE;
  if (show != wasVisible) {
    SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (show && !(style & WS_CHILD) && ActivatesOnShow(nCmdShow)) SetActiveWindow(hWnd);
  return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hWnd);
  return window && IsVisibleInTree(*window) ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  bool wasDisabled = false;
  bool focusInside = false;
  {
    std::lock_guard lock(WaitMutex());
    Window* window = FindOrFail(hWnd);
    if (!window) return FALSE;
    wasDisabled = (window->style & WS_DISABLED) != 0;
    if (wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
    if (bEnable) {
      window->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
      window->style |= WS_DISABLED;
    }
    const HWND focus = window->queue->focus;
    focusInside = !bEnable && focus && (focus == hWnd || IsDescendant(hWnd, focus));
  }
  if (focusInside) SetFocus(nullptr);
  SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hWnd);
  return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
  const HWND target = hWnd ? RootWindow(hWnd) : nullptr;
  if (hWnd && (!target || !IsSameThreadWindow(target))) return nullptr;
  const HWND previous = Exchange(&ThreadQueue::active, target);
  if (previous == target) return previous;
  if (previous && IsWindow(previous)) {
    SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(target));
  }
  if (target) {
    SendMessageW(target, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  } else {
    SetFocus(nullptr);
  }
  return previous;
}

HWND WINAPI GetActiveWindow(void) { return Current(&ThreadQueue::active); }

HWND WINAPI SetFocus(HWND hWnd) {
  if (hWnd && !IsSameThreadWindow(hWnd)) return nullptr;
  const HWND original = Current(&ThreadQueue::focus);
  if (hWnd == original) return original;
  const HWND root = hWnd ? RootWindow(hWnd) : nullptr;
  if (root && root != GetActiveWindow()) SetActiveWindow(root);
  const HWND previous = Exchange(&ThreadQueue::focus, hWnd);
  if (previous == hWnd) return original;
  if (previous && IsWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  if (hWnd) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return original;
}

HWND WINAPI GetFocus(void) { return Current(&ThreadQueue::focus); }

HWND WINAPI SetCapture(HWND hWnd) {
  if (!IsSameThreadWindow(hWnd)) return nullptr;
  const HWND previous = Exchange(&ThreadQueue::capture, hWnd);
  if (previous && previous != hWnd) SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return previous;
}

HWND WINAPI GetCapture(void) { return Current(&ThreadQueue::capture); }

BOOL WINAPI ReleaseCapture(void) {
  const HWND previous = Exchange(&ThreadQueue::capture, nullptr);
  if (previous) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

WIN_EXTERN_C_END
