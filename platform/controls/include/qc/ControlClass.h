// How a control class joins the window system: a registration made when the
// library loads, and the per-window state object that lives from
// WM_NCCREATE to WM_NCDESTROY in the window's first extra bytes.
#pragma once

#include <windows.h>

namespace qc {

// Registers a global class at load time:
//   const qc::ControlClass registration{L"BUTTON", ButtonProc, CS_DBLCLKS, ...};
class ControlClass {
 public:
  ControlClass(LPCWSTR className, WNDPROC procedure, UINT classStyle, LPCWSTR cursor = IDC_ARROW,
               HBRUSH background = nullptr);
  ControlClass(const ControlClass&) = delete;
  ControlClass& operator=(const ControlClass&) = delete;
};

// The extra bytes every control class reserves for its state pointer.
constexpr int kStateBytes = sizeof(LONG_PTR);

// The state object of a control window, or null before WM_NCCREATE.
template <typename State>
State* StateOf(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0));
}

// Runs a control's procedure around its state: makes the state on
// WM_NCCREATE (from the creating window), frees it after WM_NCDESTROY, and
// otherwise hands messages to State::Handle(hwnd, message, wParam, lParam).
template <typename State>
LRESULT CALLBACK StatefulProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* state = new State(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
  }
  State* state = StateOf<State>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  const LRESULT result = state->Handle(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, 0, 0);
    delete state;
  }
  return result;
}

}  // namespace qc
