// One entry of the window table. Every field is guarded by WaitMutex().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "WindowClass.h"
#include "win/user.h"

namespace qw::user {

class ThreadQueue;

struct WindowProperty {
  std::wstring name;
  HANDLE value;
};

struct Window {
  HWND handle = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<ThreadQueue> queue;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // null for top-level and message-only windows
  HWND owner = nullptr;
  bool messageOnly = false;
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // in the parent's client coordinates (screen for top-level windows)
  std::wstring text;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extraBytes;
  std::vector<WindowProperty> properties;
  HRGN region = nullptr;
  bool destroying = false;

  // The client rectangle in window coordinates (from WM_NCCALCSIZE).
  RECT clientArea{};
  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED, and the rectangle
  // a restore goes back to (parent coordinates).
  int showState = SW_SHOWNORMAL;
  RECT normalRect{};
  bool redrawOff = false;  // WM_SETREDRAW FALSE
  // Layered windows: LWA_* flags, colour key and constant alpha.
  DWORD layeredFlags = 0;
  COLORREF colorKey = 0;
  BYTE alpha = 255;
  // WM_SETICON: ICON_BIG and ICON_SMALL.
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  bool perPixelAlpha = false;  // filled by UpdateLayeredWindow with premultiplied ARGB

  // Invalidation: the bounding rectangle of the invalid area, in client coordinates.
  bool hasInvalid = false;
  bool eraseRequested = false;
  RECT invalid{};
  // Counts validations, so a paint handler that validated nothing can be noticed.
  uint64_t validations = 0;
};

}  // namespace qw::user
