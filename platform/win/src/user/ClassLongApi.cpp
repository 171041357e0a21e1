// Values of a window's class read and changed through one of its windows.
#include <mutex>

#include "WindowTable.h"
#include "qw/WaitCore.h"
#include "win/userext.h"

using namespace qw;
using namespace qw::user;

namespace {

bool ReadClassValue(const WNDCLASSEXW& info, int index, ULONG_PTR* value) {
  switch (index) {
    case GCL_STYLE: *value = info.style; return true;
    case GCLP_HBRBACKGROUND: *value = reinterpret_cast<ULONG_PTR>(info.hbrBackground); return true;
    case GCLP_HCURSOR: *value = reinterpret_cast<ULONG_PTR>(info.hCursor); return true;
    case GCLP_HICON: *value = reinterpret_cast<ULONG_PTR>(info.hIcon); return true;
    case GCL_CBWNDEXTRA: *value = static_cast<ULONG_PTR>(info.cbWndExtra); return true;
    default: return false;
  }
}

bool WriteClassValue(WNDCLASSEXW& info, int index, LONG_PTR value) {
  switch (index) {
    case GCL_STYLE: info.style = static_cast<UINT>(value); return true;
    case GCLP_HBRBACKGROUND: info.hbrBackground = reinterpret_cast<HBRUSH>(value); return true;
    case GCLP_HCURSOR: info.hCursor = reinterpret_cast<HCURSOR>(value); return true;
    case GCLP_HICON: info.hIcon = reinterpret_cast<HICON>(value); return true;
    default: return false;  // the extra-bytes size is fixed once windows exist
  }
}

std::shared_ptr<WindowClass> ClassOf(HWND hwnd) {
  const Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return window->windowClass;
}

}  // namespace

WIN_EXTERN_C_BEGIN

ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex) {
  std::lock_guard lock(WaitMutex());
  const auto windowClass = ClassOf(hWnd);
  ULONG_PTR value = 0;
  if (windowClass && !ReadClassValue(windowClass->info, nIndex, &value)) SetLastError(ERROR_INVALID_INDEX);
  return value;
}

ULONG_PTR WINAPI SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  std::lock_guard lock(WaitMutex());
  const auto windowClass = ClassOf(hWnd);
  ULONG_PTR previous = 0;
  if (!windowClass) return 0;
  if (!ReadClassValue(windowClass->info, nIndex, &previous) || !WriteClassValue(windowClass->info, nIndex, dwNewLong)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return previous;
}

DWORD WINAPI GetClassLongW(HWND hWnd, int nIndex) { return static_cast<DWORD>(GetClassLongPtrW(hWnd, nIndex)); }

DWORD WINAPI SetClassLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return static_cast<DWORD>(SetClassLongPtrW(hWnd, nIndex, dwNewLong));
}

WIN_EXTERN_C_END
