// Mouse tracking, the cursor position and clip, and cursor shapes.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "qw/Clock.h"
#include "qw/GdiBitmap.h"
#include "qw/Input.h"
#include "qw/WaitCore.h"
#include "user/CurrentQueue.h"
#include "user/InputState.h"
#include "user/WindowTable.h"

using namespace qw;
using namespace qw::user;

namespace {

constexpr UINT kDoubleClickTimeMs = 500;
constexpr UINT kHoverTimeMs = 400;
// System cursors are handles from here plus their IDC_ number.
constexpr uintptr_t kSystemCursorBase = 0x00300000;

std::atomic<CursorObserver> g_cursorObserver{nullptr};

void NotifyCursorChange() {
  if (const CursorObserver observer = g_cursorObserver.load()) observer();
}

bool IsSystemCursorId(uintptr_t id) {
  return (id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32646) || (id >= 32648 && id <= 32651);
}

bool CursorIsOver(HWND hwnd) {
  POINT pt{};
  GetCursorPos(&pt);
  return WindowFromPoint(pt) == hwnd;
}

BOOL QueryTracking(LPTRACKMOUSEEVENT event) {
  std::lock_guard lock(WaitMutex());
  const MouseTracking& tracking = CurrentQueue().tracking;
  event->dwFlags = tracking.flags;
  event->hwndTrack = tracking.hwnd;
  event->dwHoverTime = tracking.hoverTime;
  return TRUE;
}

uint32_t MaskPixel(bool andBit, bool xorBit) {
  if (andBit && !xorBit) return 0x00000000;
  if (!andBit && xorBit) return 0xFFFFFFFF;
  return 0xFF000000;
}

bool Bit(const BYTE* plane, int stride, int x, int y) {
  return (plane[y * stride + x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace

namespace qw {

CursorState CurrentCursor() {
  std::lock_guard lock(WaitMutex());
  const InputState& state = InputState::Instance();
  return CursorState{state.cursorHandle, state.showCount >= 0, state.cursor};
}

void SetCursorObserver(CursorObserver observer) { g_cursorObserver.store(observer); }

}  // namespace qw

WIN_EXTERN_C_BEGIN

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
  if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (lpEventTrack->dwFlags & TME_QUERY) return QueryTracking(lpEventTrack);
  const HWND hwnd = lpEventTrack->hwndTrack;
  const DWORD flags = lpEventTrack->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool over = CursorIsOver(hwnd);
  std::lock_guard lock(WaitMutex());
  MouseTracking& tracking = CurrentQueue().tracking;
  if (lpEventTrack->dwFlags & TME_CANCEL) {
    if (tracking.hwnd == hwnd) {
      tracking.flags &= ~flags;
      if (!(tracking.flags & (TME_HOVER | TME_LEAVE))) tracking = MouseTracking{};
    }
    return TRUE;
  }
  if (!over) {
    // The mouse is elsewhere already: the leave comes at once.
    if (flags & TME_LEAVE) {
      const UINT message = (flags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE;
      CurrentQueue().posted.push_back(MSG{hwnd, message, 0, 0, static_cast<DWORD>(ClockNowMs()), POINT{}});
    }
    return TRUE;
  }
  const UINT hoverTime = lpEventTrack->dwHoverTime == HOVER_DEFAULT ? kHoverTimeMs : lpEventTrack->dwHoverTime;
  if (tracking.hwnd != hwnd) tracking = MouseTracking{};
  tracking.hwnd = hwnd;
  tracking.flags |= flags;
  if (flags & TME_HOVER) {
    tracking.hoverTime = hoverTime;
    tracking.hoverDue = ClockNowMs() + hoverTime;
    WakeAllWaiters();
  }
  return TRUE;
}

UINT WINAPI GetDoubleClickTime(void) { return kDoubleClickTimeMs; }

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  std::lock_guard lock(WaitMutex());
  *lpPoint = InputState::Instance().cursor;
  return TRUE;
}

BOOL WINAPI SetCursorPos(int X, int Y) {
  InjectMouse(MouseKind::Move, X, Y);
  return TRUE;
}

BOOL WINAPI ClipCursor(const RECT* lpRect) {
  std::lock_guard lock(WaitMutex());
  InputState& state = InputState::Instance();
  state.clipped = lpRect != nullptr;
  if (lpRect) state.clip = *lpRect;
  return TRUE;
}

BOOL WINAPI GetClipCursor(LPRECT lpRect) {
  if (!lpRect) return FALSE;
  {
    std::lock_guard lock(WaitMutex());
    const InputState& state = InputState::Instance();
    if (state.clipped) {
      *lpRect = state.clip;
      return TRUE;
    }
  }
  *lpRect = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  return TRUE;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(lpCursorName);
  if (hInstance || !IS_INTRESOURCE(lpCursorName) || !IsSystemCursorId(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(kSystemCursorBase + id);
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  HCURSOR previous = nullptr;
  {
    std::lock_guard lock(WaitMutex());
    InputState& state = InputState::Instance();
    previous = state.cursorHandle;
    state.cursorHandle = hCursor;
  }
  if (previous != hCursor) NotifyCursorChange();
  return previous;
}

HCURSOR WINAPI GetCursor(void) {
  std::lock_guard lock(WaitMutex());
  return InputState::Instance().cursorHandle;
}

int WINAPI ShowCursor(BOOL bShow) {
  int count = 0;
  {
    std::lock_guard lock(WaitMutex());
    int& showCount = InputState::Instance().showCount;
    showCount += bShow ? 1 : -1;
    count = showCount;
  }
  // The cursor shows from a count of 0 up: only crossing that line changes it.
  if (count == 0 || count == -1) NotifyCursorChange();
  return count;
}

HCURSOR WINAPI CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int nWidth, int nHeight, const VOID* pvANDPlane,
                            const VOID* pvXORPlane) {
  if (nWidth <= 0 || nHeight <= 0 || !pvANDPlane || !pvXORPlane) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int stride = ((nWidth + 15) / 16) * 2;
  const auto* andPlane = static_cast<const BYTE*>(pvANDPlane);
  const auto* xorPlane = static_cast<const BYTE*>(pvXORPlane);
  std::vector<uint32_t> pixels(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight));
  for (int y = 0; y < nHeight; ++y) {
    for (int x = 0; x < nWidth; ++x) {
      pixels[static_cast<size_t>(y * nWidth + x)] =
          MaskPixel(Bit(andPlane, stride, x, y), Bit(xorPlane, stride, x, y));
    }
  }
  return CreateIconFromArgb(nWidth, nHeight, pixels.data(), true, xHotSpot, yHotSpot);
}

WIN_EXTERN_C_END
