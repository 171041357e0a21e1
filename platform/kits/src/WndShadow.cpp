#include "WndShadow.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const wchar_t kShadowClass[] = L"QorviWndShadow";
const wchar_t kShadowProperty[] = L"QorviWndShadow.this";
const wchar_t kNextProcProperty[] = L"QorviWndShadow.next";

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Distance from (x, y) to the rectangle [left, right) x [top, bottom); 0 inside.
double DistanceOutside(double x, double y, double left, double top, double right, double bottom) {
  const double dx = std::max({left - x, 0.0, x - right});
  const double dy = std::max({top - y, 0.0, y - bottom});
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

CWndShadow::CWndShadow() = default;

CWndShadow::~CWndShadow() { Detach(); }

BOOL CWndShadow::Create(HWND hParentWnd) {
  if (!IsWindow(hParentWnd) || m_hWnd) return FALSE;
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &CWndShadow::ShadowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kShadowClass;
    RegisterClassExW(&wc);
  });
  m_hWnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kShadowClass,
                           L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!m_hWnd) return FALSE;
  m_hParent = hParentWnd;
  SetPropW(m_hParent, kShadowProperty, this);
  m_parentProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc)));
  SetPropW(m_hParent, kNextProcProperty, reinterpret_cast<HANDLE>(m_parentProc));
  Follow();
  return TRUE;
}

BOOL CWndShadow::SetSize(int nSize) {
  if (!InRange(nSize, -20, 20)) return FALSE;
  m_nSize = nSize;
  Redraw();
  return TRUE;
}

BOOL CWndShadow::SetSharpness(unsigned nSharpness) {
  if (nSharpness > 20) return FALSE;
  m_nSharpness = nSharpness;
  Redraw();
  return TRUE;
}

BOOL CWndShadow::SetDarkness(unsigned nDarkness) {
  if (nDarkness > 255) return FALSE;
  m_nDarkness = nDarkness;
  Redraw();
  return TRUE;
}

BOOL CWndShadow::SetPosition(int x, int y) {
  if (!InRange(x, -20, 20) || !InRange(y, -20, 20)) return FALSE;
  m_nxOffset = x;
  m_nyOffset = y;
  Follow();
  return TRUE;
}

BOOL CWndShadow::SetColor(COLORREF color) {
  m_color = color;
  Redraw();
  return TRUE;
}

BYTE CWndShadow::AlphaAt(int x, int y, int width, int height) const {
  const double edge = m_nSharpness;
  // Pixel centres against the core, which leaves `edge` pixels on every side.
  const double distance =
      DistanceOutside(x + 0.5, y + 0.5, edge, edge, width - edge, height - edge);
  if (distance <= 0) return static_cast<BYTE>(m_nDarkness);
  if (distance >= edge) return 0;
  const double fade = 1.0 - distance / edge;
  return static_cast<BYTE>(std::lround(m_nDarkness * fade * fade));
}

LRESULT CALLBACK CWndShadow::ShadowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;  // its picture comes from UpdateLayeredWindow
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK CWndShadow::ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* shadow = static_cast<CWndShadow*>(GetPropW(hwnd, kShadowProperty));
  const auto next = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kNextProcProperty));
  if (!next) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (!shadow) return CallWindowProcW(next, hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    shadow->Detach();
    return CallWindowProcW(next, hwnd, message, wParam, lParam);
  }
  const LRESULT result = CallWindowProcW(next, hwnd, message, wParam, lParam);
  // The handler may have destroyed the window and with it the shadow.
  if (GetPropW(hwnd, kShadowProperty) == shadow) shadow->OnParentMessage(message, wParam);
  return result;
}

void CWndShadow::OnParentMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case WM_ACTIVATE:
      Follow();
      break;
    case WM_SHOWWINDOW:
      if (!wParam) ShowWindow(m_hWnd, SW_HIDE);
      break;
    default: break;
  }
}

// Places the shadow under its owner, or hides it while the owner is hidden, minimised or maximised.
void CWndShadow::Follow() {
  if (!m_hWnd) return;
  if (!IsWindowVisible(m_hParent) || IsIconic(m_hParent) || IsZoomed(m_hParent)) {
    if (IsWindowVisible(m_hWnd)) ShowWindow(m_hWnd, SW_HIDE);
    return;
  }
  RECT parent{};
  GetWindowRect(m_hParent, &parent);
  const int grow = m_nSize + static_cast<int>(m_nSharpness);
  const SIZE size{parent.right - parent.left + 2 * grow, parent.bottom - parent.top + 2 * grow};
  if (size.cx <= 0 || size.cy <= 0) {
    ShowWindow(m_hWnd, SW_HIDE);
    return;
  }
  if (size.cx != m_drawnSize.cx || size.cy != m_drawnSize.cy) Redraw();
  SetWindowPos(m_hWnd, m_hParent, parent.left + m_nxOffset - grow, parent.top + m_nyOffset - grow, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CWndShadow::Redraw() {
  if (!m_hWnd) return;
  RECT parent{};
  GetWindowRect(m_hParent, &parent);
  const int grow = m_nSize + static_cast<int>(m_nSharpness);
  SIZE size{parent.right - parent.left + 2 * grow, parent.bottom - parent.top + 2 * grow};
  if (size.cx <= 0 || size.cy <= 0) return;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    DeleteDC(memory);
    return;
  }
  auto* pixels = static_cast<DWORD*>(bits);
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) {
      const DWORD alpha = AlphaAt(x, y, size.cx, size.cy);
      const auto premultiply = [alpha](DWORD channel) { return (channel * alpha + 127) / 255; };
      pixels[static_cast<size_t>(y) * size.cx + x] = alpha << 24 | premultiply(GetRValue(m_color)) << 16 |
                                                     premultiply(GetGValue(m_color)) << 8 |
                                                     premultiply(GetBValue(m_color));
    }
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  POINT position{parent.left + m_nxOffset - grow, parent.top + m_nyOffset - grow};
  POINT origin{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(m_hWnd, nullptr, &position, &size, memory, &origin, 0, &blend, ULW_ALPHA);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  m_drawnSize = size;
}

void CWndShadow::Detach() {
  if (m_hParent && GetPropW(m_hParent, kShadowProperty) == this) {
    RemovePropW(m_hParent, kShadowProperty);
    // Unhook only when nobody subclassed the window after us; otherwise our
    // procedure stays in the chain and passes everything on.
    if (GetWindowLongPtrW(m_hParent, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc)) {
      SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_parentProc));
      RemovePropW(m_hParent, kNextProcProperty);
    }
  }
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  m_hParent = nullptr;
}
