// Invalidation bookkeeping and WM_PAINT.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "MessageCore.h"
#include "PaintState.h"
#include "WindowTable.h"
#include "WindowTree.h"
#include "qw/WaitCore.h"
#include "qw/WindowState.h"

using namespace qw;
using namespace qw::user;

namespace {

std::atomic<RegionBoundsFn> g_regionBounds{nullptr};
std::atomic<BeginPaintDcFn> g_beginPaintDc{nullptr};
std::atomic<EndPaintDcFn> g_endPaintDc{nullptr};

bool IsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

RECT Intersection(const RECT& a, const RECT& b) {
  RECT result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  return IsEmpty(result) ? RECT{0, 0, 0, 0} : result;
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

bool Covers(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// What is left of the bounding box once `area` is taken away: exact when the
// area spans the box along one axis, otherwise the box stays.
RECT Subtract(const RECT& box, const RECT& area) {
  RECT rest = box;
  if (area.left <= box.left && area.right >= box.right) {
    if (area.top <= box.top) rest.top = std::max(box.top, area.bottom);
    if (area.bottom >= box.bottom) rest.bottom = std::min(box.bottom, area.top);
  } else if (area.top <= box.top && area.bottom >= box.bottom) {
    if (area.left <= box.left) rest.left = std::max(box.left, area.right);
    if (area.right >= box.right) rest.right = std::min(box.right, area.left);
  }
  return rest;
}

Window* FindWindowLocked(HWND hwnd) { return WindowTable::Instance().Find(hwnd); }

bool HasNonClientArea(HWND hwnd) {
  RECT window{}, client{};
  if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client)) return false;
  return window.right - window.left != client.right || window.bottom - window.top != client.bottom;
}

void CollectTree(HWND hwnd, std::vector<HWND>& out) {
  const Window* window = FindWindowLocked(hwnd);
  if (!window) return;
  out.push_back(hwnd);
  for (HWND child : window->children) CollectTree(child, out);
}

// Without WS_CLIPCHILDREN a parent paints over its children, so the children
// under an invalidated area are invalidated with it; so are transparent
// children (WS_EX_TRANSPARENT), which no parent clips out.
void InvalidateChildrenUnder(const Window& parent, const RECT& area, bool erase) {
  const bool clipsChildren = (parent.style & WS_CLIPCHILDREN) != 0;
  for (HWND hwnd : parent.children) {
    Window* child = FindWindowLocked(hwnd);
    if (!child || !(child->style & WS_VISIBLE)) continue;
    if (clipsChildren && !(child->exStyle & WS_EX_TRANSPARENT)) continue;
    RECT covered = Intersection(area, child->rect);
    if (IsEmpty(covered)) continue;
    const LONG dx = child->rect.left + child->clientArea.left;
    const LONG dy = child->rect.top + child->clientArea.top;
    covered = RECT{covered.left - dx, covered.top - dy, covered.right - dx, covered.bottom - dy};
    AddInvalid(*child, covered, erase);
    InvalidateChildrenUnder(*child, covered, erase);
  }
}

bool Intersects(const RECT& a, const RECT& b) { return !IsEmpty(Intersection(a, b)); }

RECT Offset(const RECT& rect, LONG dx, LONG dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

bool HasFrame(const Window& window) {
  const RECT client = window.clientArea;
  return client.left != 0 || client.top != 0 || client.right != window.rect.right - window.rect.left ||
         client.bottom != window.rect.bottom - window.rect.top;
}

}  // namespace

namespace qw::user {

void InvalidateWithDescendants(Window& window, const RECT& area, bool erase) {
  AddInvalid(window, area, erase);
  for (HWND hwnd : window.children) {
    Window* child = FindWindowLocked(hwnd);
    if (!child || !(child->style & WS_VISIBLE) || !Intersects(area, child->rect)) continue;
    const LONG dx = child->rect.left + child->clientArea.left;
    const LONG dy = child->rect.top + child->clientArea.top;
    RECT covered = Offset(Intersection(area, child->rect), -dx, -dy);
    // Only painting the client area draws the frame again.
    if (HasFrame(*child)) covered = ClientRectOf(*child);
    InvalidateWithDescendants(*child, covered, erase);
  }
}

std::vector<RECT> Uncovered(const RECT& before, const RECT& after) {
  if (!Intersects(before, after)) return IsEmpty(before) ? std::vector<RECT>{} : std::vector<RECT>{before};
  std::vector<RECT> parts;
  auto keep = [&](const RECT& part) {
    if (!IsEmpty(part)) parts.push_back(part);
  };
  keep(RECT{before.left, before.top, before.right, after.top});
  keep(RECT{before.left, after.bottom, before.right, before.bottom});
  const LONG top = std::max(before.top, after.top), bottom = std::min(before.bottom, after.bottom);
  keep(RECT{before.left, top, after.left, bottom});
  keep(RECT{after.right, top, before.right, bottom});
  return parts;
}

RECT ClientRectOf(const Window& window) {
  return RECT{0, 0, std::max<LONG>(window.clientArea.right - window.clientArea.left, 0),
              std::max<LONG>(window.clientArea.bottom - window.clientArea.top, 0)};
}

void AddInvalid(Window& window, const RECT& area, bool erase) {
  const RECT clipped = Intersection(area, ClientRectOf(window));
  if (IsEmpty(clipped)) return;
  if (!window.hasInvalid) {
    window.hasInvalid = true;
    window.invalid = clipped;
    window.queue->AddWindowToPaint(window.handle);
    NotePaintStateChange();
    window.queue->WakeOwner();
  } else {
    window.invalid = Union(window.invalid, clipped);
  }
  window.eraseRequested = window.eraseRequested || erase;
}

void RemoveInvalid(Window& window, const RECT* area) {
  window.validations++;
  if (!window.hasInvalid) return;
  RECT rest = area ? Subtract(window.invalid, *area) : RECT{0, 0, 0, 0};
  if (area && Covers(*area, window.invalid)) rest = RECT{0, 0, 0, 0};
  if (!IsEmpty(rest)) {
    window.invalid = rest;
    return;
  }
  window.hasInvalid = false;
  window.eraseRequested = false;
  window.invalid = RECT{0, 0, 0, 0};
  window.queue->RemoveWindowToPaint(window.handle);
  NotePaintStateChange();
}

LRESULT DispatchPaint(HWND hwnd) {
  uint64_t before = 0;
  {
    std::lock_guard lock(WaitMutex());
    const Window* window = FindWindowLocked(hwnd);
    if (!window) return 0;
    before = window->validations;
  }
  const LRESULT result = CallWindowProcedure(hwnd, WM_PAINT, 0, 0, false);
  std::lock_guard lock(WaitMutex());
  Window* window = FindWindowLocked(hwnd);
  if (window && window->validations == before) RemoveInvalid(*window, nullptr);
  return result;
}

}  // namespace qw::user

namespace qw {

bool GetWindowPaintState(HWND hwnd, WindowPaintState* state) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindWindowLocked(hwnd);
  if (!window) return false;
  const POINT origin = ClientOriginOnScreen(*window);
  const RECT client = ClientRectOf(*window);
  *state = WindowPaintState{WindowRectOnScreen(*window),
                            client,
                            RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom},
                            IsVisibleInTree(*window),
                            window->region,
                            window->hasInvalid,
                            window->invalid,
                            !window->redrawOff};
  return true;
}

bool SetWindowRegionHandle(HWND hwnd, HRGN region) {
  std::lock_guard lock(WaitMutex());
  Window* window = FindWindowLocked(hwnd);
  if (!window) return false;
  window->region = region;
  return true;
}

void SetRegionBoundsResolver(RegionBoundsFn resolver) { g_regionBounds.store(resolver); }

void SetPaintDcProvider(BeginPaintDcFn begin, EndPaintDcFn end) {
  g_beginPaintDc.store(begin);
  g_endPaintDc.store(end);
}

}  // namespace qw

WIN_EXTERN_C_BEGIN

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  std::lock_guard lock(WaitMutex());
  Window* window = FindWindowLocked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return hWnd == nullptr;
  }
  const RECT area = lpRect ? *lpRect : ClientRectOf(*window);
  AddInvalid(*window, area, bErase != FALSE);
  InvalidateChildrenUnder(*window, Intersection(area, ClientRectOf(*window)), bErase != FALSE);
  return TRUE;
}

BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
  RECT bounds{};
  const RegionBoundsFn resolver = g_regionBounds.load();
  if (hRgn && resolver && resolver(hRgn, &bounds)) return InvalidateRect(hWnd, &bounds, bErase);
  return InvalidateRect(hWnd, nullptr, bErase);
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
  std::lock_guard lock(WaitMutex());
  Window* window = FindWindowLocked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RemoveInvalid(*window, lpRect);
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindWindowLocked(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (lpRect) *lpRect = window->hasInvalid ? window->invalid : RECT{0, 0, 0, 0};
  return window->hasInvalid ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
  std::vector<HWND> tree;
  {
    std::lock_guard lock(WaitMutex());
    if (!FindWindowLocked(hWnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    CollectTree(hWnd, tree);
  }
  for (HWND hwnd : tree) {
    bool needsPaint = false;
    {
      std::lock_guard lock(WaitMutex());
      const Window* window = FindWindowLocked(hwnd);
      needsPaint = window && window->hasInvalid && IsVisibleInTree(*window);
    }
    if (needsPaint) DispatchPaint(hwnd);
  }
  return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  // Nothing clips a parent's painting to leave its children's frames alone,
  // so a window draws its frame again whenever it paints.
  if (HasNonClientArea(hWnd)) SendMessageW(hWnd, WM_NCPAINT, 1, 0);
  RECT paint{};
  bool erase = false;
  {
    std::lock_guard lock(WaitMutex());
    Window* window = FindWindowLocked(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    paint = window->invalid;
    erase = window->eraseRequested;
    RemoveInvalid(*window, nullptr);
  }
  *lpPaint = PAINTSTRUCT{};
  lpPaint->rcPaint = paint;
  const BeginPaintDcFn begin = g_beginPaintDc.load();
  lpPaint->hdc = begin ? begin(hWnd, paint) : nullptr;
  // fErase stays set when nobody erased the background.
  const bool erased = erase && lpPaint->hdc &&
                      SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) != 0;
  lpPaint->fErase = erase && !erased ? TRUE : FALSE;
  return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  const EndPaintDcFn end = g_endPaintDc.load();
  if (end && lpPaint && lpPaint->hdc) end(hWnd, lpPaint->hdc);
  return TRUE;
}

WIN_EXTERN_C_END
