// Show states, placement, deferred positions, redrawing, scrolling and
// layered-window attributes.
#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "NonClient.h"
#include "qw/WaitCore.h"
#include "qw/WindowState.h"
#include "user/PaintState.h"
#include "user/Placement.h"
#include "user/TopLevelEvents.h"
#include "user/WindowTable.h"
#include "user/WindowTree.h"

using namespace qw;
using namespace qw::user;

namespace {

// Minimised windows are parked out of sight, as the original system does.
constexpr int kMinimizedPosition = -32000;

struct DeferredPositions {
  std::vector<WINDOWPOS> positions;
};

struct ShowFacts {
  DWORD style = 0;
  DWORD exStyle = 0;
  int showState = SW_SHOWNORMAL;
  RECT rect{};
  RECT normalRect{};
  HWND parent = nullptr;
};

bool ReadFacts(HWND hwnd, ShowFacts* facts) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) return false;
  *facts = ShowFacts{window->style, window->exStyle, window->showState, window->rect, window->normalRect,
                     window->parent};
  return true;
}

// Sets the state and the matching WS_MINIMIZE/WS_MAXIMIZE style bits.
void StoreShowState(HWND hwnd, int state) {
  std::lock_guard lock(WaitMutex());
  Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) return;
  if (window->showState == SW_SHOWNORMAL && state != SW_SHOWNORMAL) window->normalRect = window->rect;
  window->showState = state;
  window->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
  if (state == SW_SHOWMINIMIZED) window->style |= WS_MINIMIZE;
  if (state == SW_SHOWMAXIMIZED) window->style |= WS_MAXIMIZE;
}

// The maximised rectangle: the work area of the window's monitor (the
// parent's client area for a child), with the sizing frame outside it.
RECT MaximizedRect(HWND hwnd, const ShowFacts& facts) {
  RECT area{};
  if (facts.style & WS_CHILD) {
    GetClientRect(facts.parent, &area);
  } else {
    MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    area = info.rcWork;
  }
  const RECT insets = window::FrameInsets(facts.style, facts.exStyle);
  const int frame = insets.left;
  InflateRect(&area, frame, frame);
  MINMAXINFO info{};
  info.ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
  info.ptMaxPosition = POINT{area.left, area.top};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
              info.ptMaxPosition.y + info.ptMaxSize.y};
}

void PlaceAt(HWND hwnd, const RECT& rect, UINT flags) {
  SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               flags | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Maximize(HWND hwnd, const ShowFacts& facts) {
  const RECT target = MaximizedRect(hwnd, facts);
  StoreShowState(hwnd, SW_SHOWMAXIMIZED);
  PlaceAt(hwnd, target, 0);
}

void Minimize(HWND hwnd) {
  StoreShowState(hwnd, SW_SHOWMINIMIZED);
  const RECT parked{kMinimizedPosition, kMinimizedPosition,
                    kMinimizedPosition + GetSystemMetrics(SM_CXMINTRACK) + 48,
                    kMinimizedPosition + GetSystemMetrics(SM_CYMINTRACK)};
  PlaceAt(hwnd, parked, 0);
  if (GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
}

void Restore(HWND hwnd, const ShowFacts& facts) {
  if (facts.showState == SW_SHOWNORMAL) return;
  StoreShowState(hwnd, SW_SHOWNORMAL);
  PlaceAt(hwnd, facts.normalRect, 0);
}

bool IsMinimizeCommand(int command) {
  return command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE ||
         command == SW_FORCEMINIMIZE;
}

// The children reached are those the area meets, each for its part of it.
void InvalidateTree(HWND hwnd, const RECT* rect, bool erase, bool children) {
  InvalidateRect(hwnd, rect, erase ? TRUE : FALSE);
  if (!children) return;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!rect) {
      InvalidateTree(child, nullptr, erase, true);
      continue;
    }
    RECT part = *rect;
    MapWindowPoints(hwnd, child, reinterpret_cast<POINT*>(&part), 2);
    RECT client{};
    GetClientRect(child, &client);
    if (IntersectRect(&part, &part, &client)) InvalidateTree(child, &part, erase, true);
  }
}

void ValidateTree(HWND hwnd, const RECT* rect, bool children) {
  ValidateRect(hwnd, rect);
  if (!children) return;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    ValidateTree(child, nullptr, true);
  }
}

// A window that cannot be seen is not painted: it keeps what is invalid in it
// until it is shown.
void PaintNow(HWND hwnd, bool children) {
  if (!IsWindowVisible(hwnd)) return;
  RECT ignored{};
  if (GetUpdateRect(hwnd, &ignored, FALSE)) SendMessageW(hwnd, WM_PAINT, 0, 0);
  if (!children) return;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) PaintNow(child, true);
}

// The strip a scroll by (dx, dy) uncovers in `area`.
RECT UncoveredArea(const RECT& area, int dx, int dy) {
  RECT strip = area;
  if (dx > 0) strip.right = std::min(area.right, area.left + dx);
  if (dx < 0) strip.left = std::max(area.left, area.right + dx);
  if (dy > 0) strip.bottom = std::min(area.bottom, area.top + dy);
  if (dy < 0) strip.top = std::max(area.top, area.bottom + dy);
  if (dx != 0 && dy != 0) return area;
  return strip;
}

void MoveChildren(HWND hwnd, int dx, int dy) {
  std::lock_guard lock(WaitMutex());
  const Window* parent = WindowTable::Instance().Find(hwnd);
  if (!parent) return;
  for (HWND handle : parent->children) {
    if (Window* child = WindowTable::Instance().Find(handle)) OffsetRect(&child->rect, dx, dy);
  }
}

void ShiftInvalidArea(HWND hwnd, int dx, int dy) {
  std::lock_guard lock(WaitMutex());
  Window* window = WindowTable::Instance().Find(hwnd);
  if (!window || !window->hasInvalid) return;
  RECT shifted = window->invalid;
  OffsetRect(&shifted, dx, dy);
  window->invalid = shifted;
  const RECT client = ClientRectOf(*window);
  if (!IntersectRect(&window->invalid, &window->invalid, &client)) {
    window->invalid = client;
    RemoveInvalid(*window, nullptr);
  }
}

// Moves the drawn pixels of `area` by (dx, dy) within it, through a copy so
// the overlap of source and destination is harmless.
void ShiftPixels(HWND hwnd, const RECT& area, int dx, int dy) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0 || (dx == 0 && dy == 0)) return;
  const HDC dc = GetDC(hwnd);
  if (!dc) return;
  const HDC copy = CreateCompatibleDC(dc);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  const HGDIOBJ previous = SelectObject(copy, bitmap);
  BitBlt(copy, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  BitBlt(dc, area.left + dx, area.top + dy, width, height, copy, 0, 0, SRCCOPY);
  SelectObject(copy, previous);
  DeleteObject(bitmap);
  DeleteDC(copy);
  ReleaseDC(hwnd, dc);
}

}  // namespace

namespace qw {

bool GetWindowLayerState(HWND hwnd, WindowLayerState* state) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) return false;
  *state = WindowLayerState{(window->exStyle & WS_EX_LAYERED) != 0, window->layeredFlags, window->colorKey,
                            window->alpha, (window->exStyle & WS_EX_TOPMOST) != 0,
                            window->perPixelAlpha};
  return true;
}

std::vector<HWND> TopLevelZOrder() {
  std::lock_guard lock(WaitMutex());
  return WindowTable::Instance().TopLevel();
}

}  // namespace qw

WIN_EXTERN_C_BEGIN

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  ShowFacts facts;
  if (!ReadFacts(hWnd, &facts)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const BOOL wasVisible = (facts.style & WS_VISIBLE) ? TRUE : FALSE;
  if (nCmdShow == SW_HIDE) return ShowOrHide(hWnd, SW_HIDE);
  if (nCmdShow == SW_MAXIMIZE) {
    Maximize(hWnd, facts);
  } else if (IsMinimizeCommand(nCmdShow)) {
    Minimize(hWnd);
  } else if (nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWDEFAULT) {
    Restore(hWnd, facts);
  }
  const bool activates = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && !IsMinimizeCommand(nCmdShow);
  ShowOrHide(hWnd, activates ? SW_SHOW : SW_SHOWNA);
  return wasVisible;
}

BOOL WINAPI IsIconic(HWND hWnd) { return (GetWindowLongW(hWnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE; }

BOOL WINAPI IsZoomed(HWND hWnd) { return (GetWindowLongW(hWnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
  ShowFacts facts;
  if (!lpwndpl || !ReadFacts(hWnd, &facts)) return FALSE;
  lpwndpl->flags = 0;
  lpwndpl->showCmd = static_cast<UINT>(facts.showState);
  lpwndpl->ptMinPosition = POINT{-1, -1};
  lpwndpl->ptMaxPosition = POINT{-1, -1};
  lpwndpl->rcNormalPosition = facts.showState == SW_SHOWNORMAL ? facts.rect : facts.normalRect;
  return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
  ShowFacts facts;
  if (!lpwndpl || !ReadFacts(hWnd, &facts)) return FALSE;
  {
    std::lock_guard lock(WaitMutex());
    if (Window* window = WindowTable::Instance().Find(hWnd)) window->normalRect = lpwndpl->rcNormalPosition;
  }
  if (facts.showState == SW_SHOWNORMAL) PlaceAt(hWnd, lpwndpl->rcNormalPosition, 0);
  const int command = static_cast<int>(lpwndpl->showCmd);
  ShowWindow(hWnd, command);
  return TRUE;
}

HDWP WINAPI BeginDeferWindowPos(int nNumWindows) {
  if (nNumWindows < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* batch = new DeferredPositions;
  batch->positions.reserve(static_cast<size_t>(nNumWindows));
  return static_cast<HDWP>(batch);
}

HDWP WINAPI DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy,
                           UINT uFlags) {
  auto* batch = static_cast<DeferredPositions*>(hWinPosInfo);
  if (!batch) return nullptr;
  if (!IsWindow(hWnd)) {
    delete batch;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  batch->positions.push_back(WINDOWPOS{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
  return hWinPosInfo;
}

BOOL WINAPI EndDeferWindowPos(HDWP hWinPosInfo) {
  std::unique_ptr<DeferredPositions> batch(static_cast<DeferredPositions*>(hWinPosInfo));
  if (!batch) return FALSE;
  return ApplyWindowPositions(batch->positions) ? TRUE : FALSE;
}

BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
  if (!IsWindow(hWnd)) return FALSE;
  const bool children = (flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN);
  RECT bounds{};
  const RECT* area = lprcUpdate;
  if (!area && hrgnUpdate && GetRgnBox(hrgnUpdate, &bounds) != ERROR) area = &bounds;
  if (flags & RDW_INVALIDATE) InvalidateTree(hWnd, area, (flags & RDW_ERASE) != 0, children);
  if (flags & RDW_VALIDATE) ValidateTree(hWnd, area, children);
  if ((flags & RDW_FRAME) && (flags & RDW_INVALIDATE)) SendMessageW(hWnd, WM_NCPAINT, 1, 0);
  if (flags & RDW_UPDATENOW) PaintNow(hWnd, children || !(flags & RDW_NOCHILDREN));
  return TRUE;
}

int WINAPI ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                          LPRECT prcUpdate, UINT flags) {
  RECT area{};
  if (!GetClientRect(hWnd, &area)) return ERROR;
  if (prcScroll) IntersectRect(&area, &area, prcScroll);
  if (prcClip) IntersectRect(&area, &area, prcClip);
  if (flags & SW_SCROLLCHILDREN) MoveChildren(hWnd, dx, dy);
  ShiftInvalidArea(hWnd, dx, dy);
  ShiftPixels(hWnd, area, dx, dy);
  const RECT uncovered = UncoveredArea(area, dx, dy);
  if (prcUpdate) *prcUpdate = uncovered;
  if (hrgnUpdate) SetRectRgn(hrgnUpdate, uncovered.left, uncovered.top, uncovered.right, uncovered.bottom);
  if (flags & SW_INVALIDATE) InvalidateRect(hWnd, &uncovered, (flags & SW_ERASE) ? TRUE : FALSE);
  return IsRectEmpty(&uncovered) ? NULLREGION : SIMPLEREGION;
}

BOOL WINAPI ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect) {
  const UINT flags = SW_INVALIDATE | SW_ERASE | (lpRect ? 0u : static_cast<UINT>(SW_SCROLLCHILDREN));
  return ScrollWindowEx(hWnd, XAmount, YAmount, lpRect, lpClipRect, nullptr, nullptr, flags) != ERROR;
}

BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
  bool ok = false;
  {
    std::lock_guard lock(WaitMutex());
    Window* window = WindowTable::Instance().Find(hwnd);
    ok = window && (window->exStyle & WS_EX_LAYERED);
    if (ok) {
      window->layeredFlags = dwFlags & (LWA_COLORKEY | LWA_ALPHA);
      window->colorKey = crKey;
      window->alpha = bAlpha;
      window->perPixelAlpha = false;
    }
  }
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  qw::user::NotifyTopLevel(hwnd, qw::TopLevelEvent::LayerChanged);
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  if (!window || !(window->exStyle & WS_EX_LAYERED) || !window->layeredFlags) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcrKey) *pcrKey = window->colorKey;
  if (pbAlpha) *pbAlpha = window->alpha;
  if (pdwFlags) *pdwFlags = window->layeredFlags;
  return TRUE;
}

WIN_EXTERN_C_END
