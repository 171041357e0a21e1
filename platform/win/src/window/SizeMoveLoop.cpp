#include <windows.h>

#include "SizeMoveLoop.h"

#include <atomic>

#include "qw/WindowState.h"

namespace qw::window {
namespace {

std::atomic<MoveSizeHandler> g_handler{nullptr};

bool IsMouseMove(UINT message) { return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE; }

bool IsButtonUp(UINT message) {
  return message == WM_LBUTTONUP || message == WM_NCLBUTTONUP || message == WM_RBUTTONUP ||
         message == WM_NCRBUTTONUP;
}

WPARAM SizingEdge(LRESULT hit) {
  switch (hit) {
    case HTLEFT: return WMSZ_LEFT;
    case HTRIGHT: return WMSZ_RIGHT;
    case HTTOP: return WMSZ_TOP;
    case HTTOPLEFT: return WMSZ_TOPLEFT;
    case HTTOPRIGHT: return WMSZ_TOPRIGHT;
    case HTBOTTOM: return WMSZ_BOTTOM;
    case HTBOTTOMLEFT: return WMSZ_BOTTOMLEFT;
    default: return WMSZ_BOTTOMRIGHT;
  }
}

RECT Dragged(const RECT& start, LRESULT hit, int dx, int dy) {
  RECT rect = start;
  if (hit == HTCAPTION) {
    OffsetRect(&rect, dx, dy);
    return rect;
  }
  if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) rect.left += dx;
  if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) rect.right += dx;
  if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) rect.top += dy;
  if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) rect.bottom += dy;
  return rect;
}

// Places the window at `screenRect`, in its parent's coordinates for a child.
void PlaceOnScreen(HWND hwnd, const RECT& screenRect) {
  POINT origin{screenRect.left, screenRect.top};
  if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(hwnd), &origin);
  SetWindowPos(hwnd, nullptr, origin.x, origin.y, screenRect.right - screenRect.left,
               screenRect.bottom - screenRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Follow(HWND hwnd, LRESULT hit, const RECT& startRect, POINT start, POINT now) {
  RECT rect = Dragged(startRect, hit, now.x - start.x, now.y - start.y);
  if (hit == HTCAPTION) {
    SendMessageW(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
  } else {
    SendMessageW(hwnd, WM_SIZING, SizingEdge(hit), reinterpret_cast<LPARAM>(&rect));
  }
  PlaceOnScreen(hwnd, rect);
}

// The window manager moves top-level windows itself where the display has one.
bool HandedToWindowManager(HWND hwnd, LRESULT hit, POINT start) {
  const MoveSizeHandler handler = g_handler.load();
  return handler && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && handler(hwnd, hit, start);
}

}  // namespace

void RunSizeMoveLoop(HWND hwnd, LRESULT hit, POINT start) {
  RECT startRect{};
  if (!GetWindowRect(hwnd, &startRect)) return;
  SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(hwnd);
  const bool handedOff = HandedToWindowManager(hwnd, hit, start);
  MSG msg{};
  while (GetCapture() == hwnd && IsWindow(hwnd)) {
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (IsMouseMove(msg.message) || IsButtonUp(msg.message)) {
      if (!handedOff) Follow(hwnd, hit, startRect, start, msg.pt);
      if (IsButtonUp(msg.message)) break;
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      PlaceOnScreen(hwnd, startRect);
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace qw::window

namespace qw {

void SetMoveSizeHandler(MoveSizeHandler handler) { window::g_handler.store(handler); }

}  // namespace qw
