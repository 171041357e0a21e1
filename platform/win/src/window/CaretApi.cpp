// The caret: state only; the edit control and the presenter draw it.
#include <windows.h>

#include <mutex>

#include "qw/Input.h"

namespace {

constexpr UINT kBlinkTimeMs = 530;

struct Caret {
  HWND hwnd = nullptr;
  POINT position{};
  SIZE size{};
  int hideCount = 1;  // a new caret is hidden until ShowCaret
};

std::mutex g_mutex;
Caret g_caret;

BOOL ChangeHideCount(HWND hwnd, int delta) {
  std::lock_guard lock(g_mutex);
  if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd)) return FALSE;
  if (delta < 0 && g_caret.hideCount == 0) return TRUE;
  g_caret.hideCount += delta;
  return TRUE;
}

}  // namespace

namespace qw {

bool CurrentCaret(CaretState* state) {
  std::lock_guard lock(g_mutex);
  if (!g_caret.hwnd || !IsWindow(g_caret.hwnd)) return false;
  *state = CaretState{g_caret.hwnd, g_caret.position, g_caret.size, g_caret.hideCount == 0};
  return true;
}

}  // namespace qw

WIN_EXTERN_C_BEGIN

BOOL WINAPI CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight) {
  if (!IsWindow(hWnd)) return FALSE;
  std::lock_guard lock(g_mutex);
  g_caret = Caret{hWnd, POINT{}, SIZE{nWidth > 0 ? nWidth : 1, nHeight > 0 ? nHeight : 1}, 1};
  return TRUE;
}

BOOL WINAPI DestroyCaret(void) {
  std::lock_guard lock(g_mutex);
  const bool had = g_caret.hwnd != nullptr;
  g_caret = Caret{};
  return had ? TRUE : FALSE;
}

BOOL WINAPI ShowCaret(HWND hWnd) { return ChangeHideCount(hWnd, -1); }

BOOL WINAPI HideCaret(HWND hWnd) { return ChangeHideCount(hWnd, 1); }

BOOL WINAPI SetCaretPos(int X, int Y) {
  std::lock_guard lock(g_mutex);
  if (!g_caret.hwnd) return FALSE;
  g_caret.position = POINT{X, Y};
  return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  std::lock_guard lock(g_mutex);
  *lpPoint = g_caret.position;
  return TRUE;
}

UINT WINAPI GetCaretBlinkTime(void) { return kBlinkTimeMs; }

WIN_EXTERN_C_END
