// Rectangles, z-order, visibility, enabled state, focus, activation and capture.
#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "CurrentQueue.h"
#include "InputState.h"
#include "MessageCore.h"
#include "PaintState.h"
#include "Placement.h"
#include "TopLevelEvents.h"
#include "WindowTable.h"
#include "WindowTree.h"
#include "qw/Desktop.h"
#include "qw/Platform.h"
#include "qw/WaitCore.h"

using namespace qw;
using namespace qw::user;

namespace {

HWND const kDesktopWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));

Window* FindOrFail(HWND hwnd) {
  Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

RECT DesktopRect() {
  const RECT primary = Monitors().front().bounds;
  return RECT{0, 0, primary.right - primary.left, primary.bottom - primary.top};
}

bool Prepare(WINDOWPOS* pos) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(pos->hwnd);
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

RECT CurrentClientArea(HWND hwnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  return window ? window->clientArea : RECT{};
}

bool SizeChanges(HWND hwnd, const WINDOWPOS& pos) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  return window && (pos.cx != window->rect.right - window->rect.left ||
                    pos.cy != window->rect.bottom - window->rect.top || (pos.flags & SWP_FRAMECHANGED));
}

// The client area, in window coordinates, for the window at `pos`.
RECT AskClientArea(const WINDOWPOS& pos) {
  if (!SizeChanges(pos.hwnd, pos)) return CurrentClientArea(pos.hwnd);
  WINDOWPOS copy = pos;
  NCCALCSIZE_PARAMS params{};
  params.rgrc[0] = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  params.rgrc[1] = params.rgrc[0];
  params.rgrc[2] = params.rgrc[0];
  params.lppos = &copy;
  SendMessageW(pos.hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  const RECT& client = params.rgrc[0];
  return RECT{client.left - pos.x, client.top - pos.y, client.right - pos.x, client.bottom - pos.y};
}

size_t PlaceAmongSiblings(const Window& window) {
  const auto& siblings = WindowTable::Instance().SiblingsOf(window);
  return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), window.handle) - siblings.begin());
}

// What a change of place, size, visibility or stacking leaves to be painted:
// the area a child uncovered in its parent, with the siblings there, and the
// window itself with everything in it. SWP_NOREDRAW leaves both to the
// caller, except that a moved child is painted where it went: its pixels are
// not carried along.
void InvalidateAfterChange(Window& window, const RECT& old, bool wasVisible, bool restacked, UINT flags) {
  const bool visible = IsVisibleInTree(window);
  const bool moved = !(flags & SWP_NOMOVE);
  const bool resized = !(flags & SWP_NOSIZE);
  const bool child = (window.style & WS_CHILD) && window.parent;
  const bool redraw = !(flags & SWP_NOREDRAW);
  if (child && redraw && wasVisible && (!visible || moved || resized)) {
    if (Window* parent = WindowTable::Instance().Find(window.parent)) {
      for (const RECT& part : visible ? Uncovered(old, window.rect) : std::vector<RECT>{old}) {
        InvalidateWithDescendants(*parent, part, true);
      }
    }
  }
  if (!visible) return;
  const bool changed = !wasVisible || resized || (flags & SWP_FRAMECHANGED) || (child && restacked);
  if ((redraw && changed) || (child && moved)) InvalidateWithDescendants(window, ClientRectOf(window), true);
}

void ApplyLocked(WINDOWPOS* pos, const RECT& clientArea) {
  Window* window = WindowTable::Instance().Find(pos->hwnd);
  if (!window) return;
  const RECT old = window->rect;
  const bool wasVisible = IsVisibleInTree(*window);
  const size_t place = PlaceAmongSiblings(*window);
  const RECT updated{pos->x, pos->y, pos->x + std::max(pos->cx, 0), pos->y + std::max(pos->cy, 0)};
  const bool moved = updated.left != old.left || updated.top != old.top;
  const bool resized = updated.right - updated.left != old.right - old.left ||
                       updated.bottom - updated.top != old.bottom - old.top;
  window->rect = updated;
  window->clientArea = clientArea;
  if (window->showState == SW_SHOWNORMAL) window->normalRect = updated;
  if (!moved) pos->flags |= SWP_NOMOVE;
  if (!resized) pos->flags |= SWP_NOSIZE;
  if (!(pos->flags & SWP_NOZORDER)) Restack(*window, pos->hwndInsertAfter);
  if (pos->flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
  if (pos->flags & SWP_HIDEWINDOW) window->style &= ~static_cast<DWORD>(WS_VISIBLE);
  if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) NotePaintStateChange();
  InvalidateAfterChange(*window, old, wasVisible, PlaceAmongSiblings(*window) != place, pos->flags);
}

bool ActivatesOnShow(int command) {
  return command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
         command == SW_RESTORE || command == SW_SHOWDEFAULT;
}

POINT OriginOf(HWND hwnd, bool* ok) {
  std::lock_guard lock(WaitMutex());
  *ok = true;
  if (!hwnd || hwnd == kDesktopWindow) return POINT{0, 0};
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

bool IsIconicLocked(HWND hwnd) {
  const Window* window = WindowTable::Instance().Find(hwnd);
  return window && window->showState == SW_SHOWMINIMIZED;
}

// A hidden window that a thread other than the foreground's activates (a
// window built in the background, its controls given the focus) becomes that
// thread's active window only: the keys typed meanwhile stay with the shown
// foreground window.
bool TakesForeground(const Window& window, const Window* foreground) {
  return !foreground || foreground->queue == window.queue || IsVisibleInTree(window) || !IsVisibleInTree(*foreground);
}

// Swaps the active window of the root's thread; false when nothing changes.
// Makes `root` its thread's active window and, unless TakesForeground says
// otherwise, the foreground window. The thread that had the foreground before
// then loses its active window, which is given in `*lostForeground`.
bool SwapActive(HWND root, HWND* previous, HWND* lostForeground) {
  std::lock_guard lock(WaitMutex());
  auto& table = WindowTable::Instance();
  Window* window = table.Find(root);
  if (!window) return false;
  ThreadQueue& queue = *window->queue;
  *previous = queue.active;
  HWND& foreground = InputState::Instance().foreground;
  const Window* before = table.Find(foreground);
  if (TakesForeground(*window, before)) {
    if (before && before->queue.get() != &queue && before->queue->active) {
      *lostForeground = std::exchange(before->queue->active, nullptr);
    }
    foreground = root;
  }
  if (queue.active == root) return false;
  queue.active = root;
  Restack(*window, HWND_TOP);
  return true;
}

void NotifyPositionChange(const WINDOWPOS& pos) {
  if (pos.flags & SWP_SHOWWINDOW) NotifyTopLevel(pos.hwnd, TopLevelEvent::Shown);
  if (pos.flags & SWP_HIDEWINDOW) NotifyTopLevel(pos.hwnd, TopLevelEvent::Hidden);
  if ((pos.flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    NotifyTopLevel(pos.hwnd, TopLevelEvent::Moved);
  }
  if (!(pos.flags & SWP_NOZORDER)) NotifyTopLevel(pos.hwnd, TopLevelEvent::Restacked);
}

void RestackOne(Window& window, HWND insertAfter) {
  auto& table = WindowTable::Instance();
  auto& siblings = table.SiblingsOf(window);
  if (insertAfter == window.handle) return;
  auto current = std::find(siblings.begin(), siblings.end(), window.handle);
  if (current == siblings.end()) return;
  siblings.erase(current);
  const bool topLevel = !window.parent;
  if (topLevel && insertAfter == HWND_TOPMOST) window.exStyle |= WS_EX_TOPMOST;
  if (topLevel && (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM)) {
    window.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
  }
  if (insertAfter == HWND_BOTTOM) {
    siblings.push_back(window.handle);
    return;
  }
  auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
  if (after == siblings.end()) {
    table.InsertAtTopOfBand(window);
    return;
  }
  if (topLevel && table.IsTopmost(insertAfter) != ((window.exStyle & WS_EX_TOPMOST) != 0)) {
    table.InsertAtTopOfBand(window);
    return;
  }
  siblings.insert(std::next(after), window.handle);
}

// Whether `hwnd` is owned by `owner`, directly or through other owned windows.
bool IsOwnedBy(const WindowTable& table, HWND hwnd, HWND owner) {
  const Window* window = table.Find(hwnd);
  for (int depth = 0; window && window->owner && depth < 64; ++depth) {
    if (window->owner == owner) return true;
    window = table.Find(window->owner);
  }
  return false;
}

// A window is always above its owner: the windows it owns that lie below it
// after a restack come along, in their order, to just above it.
void KeepOwnedAbove(const Window& owner) {
  if (owner.parent || owner.messageOnly) return;
  auto& table = WindowTable::Instance();
  auto& order = table.SiblingsOf(owner);
  const auto at = std::find(order.begin(), order.end(), owner.handle);
  if (at == order.end()) return;
  std::vector<HWND> owned;
  std::copy_if(std::next(at), order.end(), std::back_inserter(owned),
               [&](HWND hwnd) { return IsOwnedBy(table, hwnd, owner.handle); });
  if (owned.empty()) return;
  std::erase_if(order, [&](HWND hwnd) { return std::find(owned.begin(), owned.end(), hwnd) != owned.end(); });
  order.insert(std::find(order.begin(), order.end(), owner.handle), owned.begin(), owned.end());
}

}  // namespace

namespace qw::user {
void Restack(Window& window, HWND insertAfter) {
  RestackOne(window, insertAfter);
  KeepOwnedAbove(window);
  if (const Window* owner = WindowTable::Instance().Find(window.owner)) KeepOwnedAbove(*owner);
}


void UpdateClientArea(HWND hwnd) {
  RECT rect{};
  {
    std::lock_guard lock(WaitMutex());
    const Window* window = WindowTable::Instance().Find(hwnd);
    if (!window) return;
    rect = window->rect;
  }
  RECT client = rect;
  SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  std::lock_guard lock(WaitMutex());
  if (Window* window = WindowTable::Instance().Find(hwnd)) {
    window->clientArea = RECT{client.left - rect.left, client.top - rect.top, client.right - rect.left,
                              client.bottom - rect.top};
  }
}

// A top-level window whose size changes has its back buffer made again: all
// of it, children and frame, is painted afresh, as a window uncovered on
// Windows would be.
bool TopLevelResized(const WINDOWPOS& pos) {
  if (pos.flags & SWP_NOSIZE) return false;
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(pos.hwnd);
  return window && !(window->style & WS_CHILD) &&
         (window->rect.right - window->rect.left != pos.cx || window->rect.bottom - window->rect.top != pos.cy);
}

bool ApplyWindowPositions(std::vector<WINDOWPOS>& positions) {
  std::vector<RECT> clientAreas;
  std::vector<HWND> resized;
  for (WINDOWPOS& pos : positions) {
    if (!Prepare(&pos)) return false;
    if (TopLevelResized(pos)) resized.push_back(pos.hwnd);
    if (!(pos.flags & SWP_NOSENDCHANGING)) {
      SendMessageW(pos.hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    }
    clientAreas.push_back(AskClientArea(pos));
  }
  {
    std::lock_guard lock(WaitMutex());
    for (size_t i = 0; i < positions.size(); ++i) ApplyLocked(&positions[i], clientAreas[i]);
  }
  for (WINDOWPOS& pos : positions) {
    if (pos.flags & SWP_FRAMECHANGED) SendMessageW(pos.hwnd, WM_NCPAINT, 1, 0);
    SendMessageW(pos.hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  }
  for (const WINDOWPOS& pos : positions) NotifyPositionChange(pos);
  for (HWND hwnd : resized) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return true;
}

// Activation reaches the windows of other threads as notifications: the
// thread that moves it, often the one that delivers input, does not wait on
// a thread that is busy or blocked.
HWND ActivateTopLevel(HWND root, WORD how) {
  HWND previous = nullptr;
  HWND lostForeground = nullptr;
  const bool changed = SwapActive(root, &previous, &lostForeground);
  if (lostForeground && IsWindow(lostForeground)) {
    SendNotifyMessageW(lostForeground, WM_NCACTIVATE, FALSE, 0);
    SendNotifyMessageW(lostForeground, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(root));
  }
  if (!changed) return previous;
  NotifyTopLevel(root, TopLevelEvent::Restacked);
  bool previousIconic = false;
  bool rootIconic = false;
  {
    std::lock_guard lock(WaitMutex());
    previousIconic = IsIconicLocked(previous);
    rootIconic = IsIconicLocked(root);
  }
  if (previous && IsWindow(previous)) {
    SendNotifyMessageW(previous, WM_NCACTIVATE, FALSE, 0);
    SendNotifyMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, previousIconic), reinterpret_cast<LPARAM>(root));
  } else {
    SendNotifyMessageW(root, WM_ACTIVATEAPP, TRUE, 0);
  }
  SendNotifyMessageW(root, WM_NCACTIVATE, TRUE, 0);
  SendNotifyMessageW(root, WM_ACTIVATE, MAKEWPARAM(how, rootIconic), reinterpret_cast<LPARAM>(previous));
  return previous;
}

void DeactivateForeground() {
  HWND active = nullptr;
  std::shared_ptr<ThreadQueue> queue;
  {
    std::lock_guard lock(WaitMutex());
    InputState& input = InputState::Instance();
    const Window* window = WindowTable::Instance().Find(input.foreground);
    input.foreground = nullptr;
    if (!window) return;
    queue = window->queue;
    active = std::exchange(queue->active, nullptr);
  }
  if (active && IsWindow(active)) {
    SendNotifyMessageW(active, WM_NCACTIVATE, FALSE, 0);
    SendNotifyMessageW(active, WM_ACTIVATE, WA_INACTIVE, 0);
    SendNotifyMessageW(active, WM_ACTIVATEAPP, FALSE, 0);
  }
  HWND focus = nullptr;
  {
    std::lock_guard lock(WaitMutex());
    focus = std::exchange(queue->focus, nullptr);
  }
  if (focus && IsWindow(focus)) SendNotifyMessageW(focus, WM_KILLFOCUS, 0, 0);
}

BOOL ShowOrHide(HWND hWnd, int nCmdShow) {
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
  if (!show && !(style & WS_CHILD) && GetActiveWindow() == hWnd) SetActiveWindow(nullptr);
  return wasVisible ? TRUE : FALSE;
}

}  // namespace qw::user

WIN_EXTERN_C_BEGIN

HWND WINAPI GetDesktopWindow(void) { return kDesktopWindow; }

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (hWnd == kDesktopWindow) {
    *lpRect = DesktopRect();
    return TRUE;
  }
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hWnd);
  if (!window) return FALSE;
  *lpRect = WindowRectOnScreen(*window);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (hWnd == kDesktopWindow) {
    *lpRect = DesktopRect();
    return TRUE;
  }
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hWnd);
  if (!window) return FALSE;
  *lpRect = ClientRectOf(*window);
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  std::vector<WINDOWPOS> positions{WINDOWPOS{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags}};
  if (!ApplyWindowPositions(positions)) return FALSE;
  if (!(uFlags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && !(GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) &&
      (uFlags & SWP_SHOWWINDOW)) {
    ActivateTopLevel(hWnd, WA_ACTIVE);
  }
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL WINAPI BringWindowToTop(HWND hWnd) {
  return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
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

BOOL WINAPI IsWindowVisible(HWND hWnd) {
  if (hWnd == kDesktopWindow) return TRUE;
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
  if (target) return ActivateTopLevel(target, WA_ACTIVE);
  const HWND previous = Exchange(&ThreadQueue::active, nullptr);
  if (!previous) return nullptr;
  {
    std::lock_guard lock(WaitMutex());
    if (InputState::Instance().foreground == previous) InputState::Instance().foreground = nullptr;
  }
  if (IsWindow(previous)) {
    SendMessageW(previous, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageW(previous, WM_ACTIVATEAPP, FALSE, 0);
  }
  SetFocus(nullptr);
  return previous;
}

HWND WINAPI GetActiveWindow(void) { return Current(&ThreadQueue::active); }

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  const HWND root = RootWindow(hWnd);
  if (!root) return FALSE;
  ActivateTopLevel(root, WA_ACTIVE);
  return TRUE;
}

HWND WINAPI GetForegroundWindow(void) {
  std::lock_guard lock(WaitMutex());
  const HWND foreground = InputState::Instance().foreground;
  return WindowTable::Instance().Find(foreground) ? foreground : nullptr;
}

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
