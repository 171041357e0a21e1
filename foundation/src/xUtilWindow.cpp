#include "xUtilWindow.h"

namespace {

constexpr wchar_t kClassName[] = L"xPUtilWindow";

bool RegisterUtilClass(HINSTANCE instance) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, kClassName, &existing)) {
    if (existing.lpfnWndProc == DefWindowProcW) return true;
    UnregisterClassW(kClassName, instance);
  }
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

HWND xCreateUtilWindow(HINSTANCE instance, WNDPROC windowProc) {
  RegisterUtilClass(instance);
  HWND window =
      CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (window && windowProc) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc));
  return window;
}

void xDestroyUtilWindow(HWND window) {
  if (window) DestroyWindow(window);
}
