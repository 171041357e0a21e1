// Window classes.
#include <mutex>

#include "AtomTable.h"
#include "ClassTable.h"
#include "WindowTable.h"
#include "qw/WaitCore.h"

using namespace qw;
using namespace qw::user;

WIN_EXTERN_C_BEGIN

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  if (!lpwcx || !lpwcx->lpszClassName || IS_INTRESOURCE(lpwcx->lpszClassName) || !*lpwcx->lpszClassName ||
      lpwcx->cbWndExtra < 0 || lpwcx->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(WaitMutex());
  auto windowClass = ClassTable::Instance().Add(*lpwcx);
  if (!windowClass) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  return windowClass->atom;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW info{sizeof(WNDCLASSEXW),       lpWndClass->style,         lpWndClass->lpfnWndProc,
                   lpWndClass->cbClsExtra,    lpWndClass->cbWndExtra,    lpWndClass->hInstance,
                   lpWndClass->hIcon,         lpWndClass->hCursor,       lpWndClass->hbrBackground,
                   lpWndClass->lpszMenuName,  lpWndClass->lpszClassName, nullptr};
  return RegisterClassExW(&info);
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
  std::lock_guard lock(WaitMutex());
  auto& classes = ClassTable::Instance();
  auto windowClass = classes.Find(lpClassName);
  if (!windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (windowClass->windowCount > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  classes.Remove(windowClass);
  return TRUE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
  std::lock_guard lock(WaitMutex());
  auto windowClass = ClassTable::Instance().Find(lpszClass);
  if (!windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The name pointer stays valid while the class is registered.
  *lpwcx = windowClass->info;
  lpwcx->cbSize = sizeof(WNDCLASSEXW);
  return windowClass->atom;
}

BOOL WINAPI GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) {
  WNDCLASSEXW info{};
  const BOOL found = GetClassInfoExW(hInstance, lpClassName, &info);
  if (!found) return FALSE;
  *lpWndClass = WNDCLASSW{info.style,         info.lpfnWndProc, info.cbClsExtra,   info.cbWndExtra,
                          info.hInstance,     info.hIcon,       info.hCursor,      info.hbrBackground,
                          info.lpszMenuName,  info.lpszClassName};
  return found;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (nMaxCount <= 0) return 0;
  const std::wstring& name = window->windowClass->name;
  const size_t count = std::min(name.size(), static_cast<size_t>(nMaxCount - 1));
  name.copy(lpClassName, count);
  lpClassName[count] = L'\0';
  return static_cast<int>(count);
}

WIN_EXTERN_C_END
