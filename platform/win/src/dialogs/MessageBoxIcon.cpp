/*
 * Draws a message box's icon as a small window class of its own. The class is registered on the
 * first request for its name, and painting takes the icon kind from the window's style bits, so
 * the control keeps no state.
 */
#include "MessageBoxIcon.h"

#include <mutex>

#include "win/dialogs.h"

namespace qw::dialogs {
namespace {

constexpr wchar_t kClassName[] = L"QwMessageBoxIcon";

struct IconLook {
  COLORREF fill;
  const wchar_t* glyph;
};

IconLook LookOf(UINT icon) {
  switch (icon) {
    case MB_ICONHAND: return {RGB(200, 30, 30), L"X"};
    case MB_ICONQUESTION: return {RGB(30, 80, 200), L"?"};
    case MB_ICONEXCLAMATION: return {RGB(230, 180, 0), L"!"};
    // Also serves the information icon, whose value has no case of its own.
    default: return {RGB(30, 80, 200), L"i"};
  }
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client{};
  GetClientRect(hwnd, &client);
  const UINT icon = static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE)) & MB_ICONMASK;
  const IconLook look = LookOf(icon);
  HBRUSH brush = CreateSolidBrush(look.fill);
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  // The null pen leaves the shape without an outline, so only the fill colour shows.
  const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  if (icon == MB_ICONEXCLAMATION) {
    const POINT triangle[] = {{(client.left + client.right) / 2, client.top}, {client.right, client.bottom},
                              {client.left, client.bottom}};
    Polygon(dc, triangle, 3);
  } else {
    Ellipse(dc, client.left, client.top, client.right, client.bottom);
  }
  // The old objects go back into the context before the brush is deleted, since GDI objects must
  // not be deleted while selected.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
  DrawTextW(dc, look.glyph, 1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK IconProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterIconClass() {
  WNDCLASSEXW iconClass{};
  iconClass.cbSize = sizeof(WNDCLASSEXW);
  // A global class can be created by name from any module in the process.
  iconClass.style = CS_GLOBALCLASS;
  iconClass.lpfnWndProc = IconProc;
  iconClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
  iconClass.lpszClassName = kClassName;
  RegisterClassExW(&iconClass);
}

}  // namespace

LPCWSTR MessageBoxIconClass() {
  static std::once_flag registered;
  // Threads that arrive during the first call wait until registration is done, so the returned
  // name is ready for use.
  std::call_once(registered, RegisterIconClass);
  return kClassName;
}

}  // namespace qw::dialogs
