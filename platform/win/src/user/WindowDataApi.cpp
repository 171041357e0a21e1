// Window text, window data, properties and the default procedure.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "AtomTable.h"
#include "MessageCore.h"
#include "TopLevelEvents.h"
#include "WindowTable.h"
#include "qw/WaitCore.h"
#include "window/DefaultProc.h"

using namespace qw;
using namespace qw::user;

namespace {

Window* FindOrFail(HWND hwnd) {
  Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

std::wstring PropertyName(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
  return name;
}

std::vector<WindowProperty>::iterator FindProperty(Window& window, const std::wstring& name) {
  return std::find_if(window.properties.begin(), window.properties.end(),
                      [&](const WindowProperty& property) { return SameName(property.name, name); });
}

template <class T>
bool ReadExtra(const Window& window, int index, T* value) {
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > window.extraBytes.size()) return false;
  std::memcpy(value, window.extraBytes.data() + index, sizeof(T));
  return true;
}

template <class T>
bool WriteExtra(Window& window, int index, T value) {
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > window.extraBytes.size()) return false;
  std::memcpy(window.extraBytes.data() + index, &value, sizeof(T));
  return true;
}

// The value of one of the negative indexes; false for an unknown index.
bool ReadField(const Window& window, int index, LONG_PTR* value) {
  switch (index) {
    case GWLP_WNDPROC: *value = reinterpret_cast<LONG_PTR>(window.proc); return true;
    case GWLP_HINSTANCE: *value = reinterpret_cast<LONG_PTR>(window.instance); return true;
    case GWLP_HWNDPARENT:
      *value = reinterpret_cast<LONG_PTR>((window.style & WS_CHILD) ? window.parent : window.owner);
      return true;
    case GWLP_ID: *value = window.id; return true;
    case GWLP_USERDATA: *value = window.userData; return true;
    case GWL_STYLE: *value = static_cast<LONG_PTR>(window.style); return true;
    case GWL_EXSTYLE: *value = static_cast<LONG_PTR>(window.exStyle); return true;
    default: return false;
  }
}

bool WriteField(Window& window, int index, LONG_PTR value) {
  switch (index) {
    case GWLP_WNDPROC:
      window.proc = reinterpret_cast<WNDPROC>(value);
      NoteWindowProcChange();
      return true;
    case GWLP_HINSTANCE: window.instance = reinterpret_cast<HINSTANCE>(value); return true;
    case GWLP_HWNDPARENT:
      if (!(window.style & WS_CHILD)) window.owner = reinterpret_cast<HWND>(value);
      return true;
    case GWLP_ID: window.id = value; return true;
    case GWLP_USERDATA: window.userData = value; return true;
    case GWL_STYLE:
      window.style = static_cast<DWORD>(value);
      NotePaintStateChange();
      return true;
    case GWL_EXSTYLE: window.exStyle = static_cast<DWORD>(value); return true;
    default: return false;
  }
}

template <class T>
LONG_PTR GetValue(HWND hwnd, int index) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hwnd);
  if (!window) return 0;
  LONG_PTR value = 0;
  if (index < 0) {
    if (ReadField(*window, index, &value)) return value;
  } else {
    T extra{};
    if (ReadExtra(*window, index, &extra)) return static_cast<LONG_PTR>(extra);
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR ReadStyle(HWND hwnd, int index) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hwnd);
  LONG_PTR value = 0;
  if (window) ReadField(*window, index, &value);
  return value;
}

template <class T>
LONG_PTR SetValue(HWND hwnd, int index, LONG_PTR value) {
  const bool style = index == GWL_STYLE || index == GWL_EXSTYLE;
  STYLESTRUCT change{static_cast<DWORD>(ReadStyle(hwnd, index)), static_cast<DWORD>(value)};
  if (style) SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  LONG_PTR previous = 0;
  {
    std::lock_guard lock(WaitMutex());
    Window* window = FindOrFail(hwnd);
    if (!window) return 0;
    bool known = false;
    if (index < 0) {
      known = ReadField(*window, index, &previous) && WriteField(*window, index, style ? change.styleNew : value);
    } else {
      T old{};
      known = ReadExtra(*window, index, &old) && WriteExtra(*window, index, static_cast<T>(value));
      previous = static_cast<LONG_PTR>(old);
    }
    if (!known) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
  }
  if (style) {
    SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    NotifyTopLevel(hwnd, TopLevelEvent::LayerChanged);
  }
  return previous;
}

LRESULT CopyTextOut(HWND hwnd, WPARAM capacity, LPWSTR buffer) {
  if (capacity == 0 || !buffer) return 0;
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hwnd);
  if (!window) return 0;
  const size_t count = std::min(window->text.size(), static_cast<size_t>(capacity - 1));
  window->text.copy(buffer, count);
  buffer[count] = L'\0';
  return static_cast<LRESULT>(count);
}

LRESULT StoreText(HWND hwnd, LPCWSTR text) {
  std::lock_guard lock(WaitMutex());
  Window* window = FindOrFail(hwnd);
  if (!window) return FALSE;
  window->text = (text && !IS_INTRESOURCE(text)) ? text : L"";
  return TRUE;
}

LRESULT TextLength(HWND hwnd) {
  std::lock_guard lock(WaitMutex());
  const Window* window = FindOrFail(hwnd);
  return window ? static_cast<LRESULT>(window->text.size()) : 0;
}

WPARAM SizeKind(HWND hwnd) {
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  if (style & WS_MINIMIZE) return SIZE_MINIMIZED;
  return (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

void SendMoveAndSize(HWND hwnd, const WINDOWPOS& pos) {
  RECT client{};
  GetClientRect(hwnd, &client);
  if (!(pos.flags & SWP_NOMOVE)) {
    POINT origin{0, 0};
    MapWindowPoints(hwnd, GetAncestor(hwnd, GA_PARENT), &origin, 1);
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  if (!(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED)) {
    const WPARAM kind = SizeKind(hwnd);
    const LPARAM size = kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(client.right, client.bottom);
    SendMessageW(hwnd, WM_SIZE, kind, size);
  }
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = L'\0';
  return static_cast<int>(
      SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthW(HWND hWnd) { return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) { return GetValue<LONG_PTR>(hWnd, nIndex); }

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return SetValue<LONG_PTR>(hWnd, nIndex, dwNewLong);
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(GetValue<LONG>(hWnd, nIndex)); }

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return static_cast<LONG>(SetValue<LONG>(hWnd, nIndex, static_cast<LONG_PTR>(dwNewLong)));
}

BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
  if (!lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(WaitMutex());
  Window* window = FindOrFail(hWnd);
  if (!window) return FALSE;
  const std::wstring name = PropertyName(lpString);
  auto it = FindProperty(*window, name);
  if (it != window->properties.end()) {
    it->value = hData;
  } else {
    window->properties.push_back(WindowProperty{name, hData});
  }
  return TRUE;
}

HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString) {
  if (!lpString) return nullptr;
  std::lock_guard lock(WaitMutex());
  Window* window = WindowTable::Instance().Find(hWnd);
  if (!window) return nullptr;
  auto it = FindProperty(*window, PropertyName(lpString));
  return it == window->properties.end() ? nullptr : it->value;
}

HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString) {
  if (!lpString) return nullptr;
  std::lock_guard lock(WaitMutex());
  Window* window = FindOrFail(hWnd);
  if (!window) return nullptr;
  auto it = FindProperty(*window, PropertyName(lpString));
  if (it == window->properties.end()) return nullptr;
  const HANDLE value = it->value;
  window->properties.erase(it);
  return value;
}

int WINAPI EnumPropsExW(HWND hWnd, PROPENUMPROCEXW lpEnumFunc, LPARAM lParam) {
  std::vector<WindowProperty> properties;
  {
    std::lock_guard lock(WaitMutex());
    Window* window = FindOrFail(hWnd);
    if (!window) return -1;
    properties = window->properties;
  }
  int result = -1;
  for (auto& property : properties) {
    result = lpEnumFunc(hWnd, property.name.data(), property.value, static_cast<ULONG_PTR>(lParam));
    if (!result) break;
  }
  return result;
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE:
      StoreText(hWnd, reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpszName);
      return TRUE;
    case WM_SETTEXT: {
      const LRESULT stored = StoreText(hWnd, reinterpret_cast<LPCWSTR>(lParam));
      // The caption shows the text.
      if (stored && (GetWindowLongW(hWnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) SendMessageW(hWnd, WM_NCPAINT, 1, 0);
      if (stored) NotifyTopLevel(hWnd, qw::TopLevelEvent::TextChanged);
      return stored;
    }
    case WM_GETTEXT:
      return CopyTextOut(hWnd, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH:
      return TextLength(hWnd);
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hWnd, &paint);
      EndPaint(hWnd, &paint);
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      SendMoveAndSize(hWnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hWnd);
      return 0;
    default: {
      LRESULT result = 0;
      qw::window::DefaultWindowBehaviour(hWnd, Msg, wParam, lParam, &result);
      return result;
    }
  }
}

WIN_EXTERN_C_END
