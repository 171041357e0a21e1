#include "PopupMenuTracker.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

namespace qw::dialogs {
namespace {

constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kTextIndent = 22;
constexpr int kMinWidth = 120;

thread_local PopupMenuTracker* t_active = nullptr;

bool IsSelectable(const MenuItem& item) {
  return !(item.type & MF_SEPARATOR) && !(item.state & (MF_GRAYED | MF_DISABLED)) && !item.subMenu;
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* tracker = reinterpret_cast<PopupMenuTracker*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (tracker) {
    switch (message) {
      case WM_PAINT: tracker->Paint(hwnd); return 0;
      case WM_MOUSEMOVE: tracker->MouseMove(point); return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: tracker->MouseUp(point); return 0;
      case WM_CANCELMODE: tracker->Cancel(); return 0;
      default: break;
    }
  }
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterPopupClass() {
  WNDCLASSEXW popupClass{};
  popupClass.cbSize = sizeof(WNDCLASSEXW);
  popupClass.style = CS_SAVEBITS | CS_DROPSHADOW | CS_GLOBALCLASS;
  popupClass.lpfnWndProc = PopupProc;
  popupClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  popupClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1));
  popupClass.lpszClassName = POPUPMENU_CLASS_NAME;
  RegisterClassExW(&popupClass);
}

std::wstring Before(const std::wstring& text, wchar_t separator) { return text.substr(0, text.find(separator)); }
std::wstring After(const std::wstring& text, wchar_t separator) {
  const size_t at = text.find(separator);
  return at == std::wstring::npos ? std::wstring() : text.substr(at + 1);
}

wchar_t Mnemonic(const std::wstring& text) {
  const size_t at = text.find(L'&');
  return at + 1 < text.size() ? static_cast<wchar_t>(std::towupper(text[at + 1])) : 0;
}

}  // namespace

PopupMenuTracker* ActiveTracker() { return t_active; }

PopupMenuTracker::PopupMenuTracker(HMENU menu, HWND owner, UINT flags) : menu_(menu), owner_(owner), flags_(flags) {}

SIZE PopupMenuTracker::Layout() {
  MenuTable::Instance().Items(menu_, &items_);
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int width = kMinWidth;
  int top = 2;
  rects_.clear();
  for (const auto& item : items_) {
    SIZE text{};
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text);
    width = std::max<int>(width, text.cx + 2 * kTextIndent + 20);
    const int height = (item.type & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    rects_.push_back(RECT{2, top, 0, top + height});
    top += height;
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  for (auto& rect : rects_) rect.right = width - 2;
  return SIZE{width, top + 2};
}

// Aligned to the point as asked, then kept inside the work area of the
// point's monitor: a menu that would run off an edge opens on the other side
// of the point, and one that fits neither side is pushed in.
POINT PopupMenuTracker::Place(int x, int y, SIZE size) const {
  LONG left = x, top = y;
  if (flags_ & TPM_RIGHTALIGN) left -= size.cx;
  if (flags_ & TPM_CENTERALIGN) left -= size.cx / 2;
  if (flags_ & TPM_BOTTOMALIGN) top -= size.cy;
  if (flags_ & TPM_VCENTERALIGN) top -= size.cy / 2;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &monitor)) return POINT{left, top};
  const RECT& work = monitor.rcWork;
  if (left + size.cx > work.right) left = std::min<LONG>(left, x - size.cx);
  if (left < work.left) left = std::max<LONG>(left, x);
  if (top + size.cy > work.bottom) top = std::min<LONG>(top, y - size.cy);
  if (top < work.top) top = std::max<LONG>(top, y);
  left = std::max(work.left, std::min<LONG>(left, work.right - size.cx));
  top = std::max(work.top, std::min<LONG>(top, work.bottom - size.cy));
  return POINT{left, top};
}

UINT PopupMenuTracker::Track(int x, int y) {
  static std::once_flag registered;
  std::call_once(registered, RegisterPopupClass);
  const SIZE size = Layout();
  const POINT at = Place(x, y, size);
  x = at.x;
  y = at.y;
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, POPUPMENU_CLASS_NAME, L"",
                            WS_POPUP | WS_BORDER, x, y, size.cx, size.cy, owner_, nullptr, nullptr, nullptr);
  if (!window_) return 0;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  PopupMenuTracker* outer = t_active;
  t_active = this;
  SetCapture(window_);
  Run();
  if (GetCapture() == window_) ReleaseCapture();
  t_active = outer;
  DestroyWindow(window_);
  return chosen_;
}

void PopupMenuTracker::Run() {
  const bool notify = !(flags_ & TPM_NONOTIFY);
  bool idleSent = false;
  MSG msg{};
  while (!done_ && IsWindow(window_)) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!idleSent && notify) {
        idleSent = true;
        SendMessageW(owner_, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(window_));
        continue;
      }
    }
    if (done_) break;
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    idleSent = false;
    if (CallMsgFilterW(&msg, MSGF_MENU) || HandleKey(msg)) continue;
    if (IsOutsideClick(msg)) {
      Cancel();
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool PopupMenuTracker::IsOutsideClick(const MSG& msg) const {
  const bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                    msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
  if (!down) return false;
  RECT rect{};
  GetWindowRect(window_, &rect);
  return !PtInRect(&rect, msg.pt);
}

bool PopupMenuTracker::HandleKey(const MSG& msg) {
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
    switch (msg.wParam) {
      case VK_ESCAPE: Cancel(); break;
      case VK_UP: Step(-1); break;
      case VK_DOWN: Step(1); break;
      case VK_RETURN: Choose(hot_); break;
      default: TranslateMessage(&msg); break;
    }
    return true;
  }
  if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
    const wchar_t key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(msg.wParam)));
    for (size_t i = 0; i < items_.size(); ++i) {
      if (Mnemonic(items_[i].text) == key) {
        Choose(static_cast<int>(i));
        break;
      }
    }
    return true;
  }
  return msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
}

void PopupMenuTracker::Cancel() {
  done_ = true;
  chosen_ = 0;
  PostMessageW(window_, WM_NULL, 0, 0);
}

void PopupMenuTracker::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || !IsSelectable(items_[static_cast<size_t>(index)])) {
    return;
  }
  done_ = true;
  chosen_ = items_[static_cast<size_t>(index)].id;
}

void PopupMenuTracker::Hover(int index) {
  if (index == hot_) return;
  hot_ = index;
  InvalidateRect(window_, nullptr, TRUE);
  if (index < 0 || (flags_ & TPM_NONOTIFY)) return;
  const MenuItem& item = items_[static_cast<size_t>(index)];
  const UINT state = item.type | item.state | (item.subMenu ? MF_POPUP : 0);
  const UINT idOrIndex = item.subMenu ? static_cast<UINT>(index) : item.id;
  SendMessageW(owner_, WM_MENUSELECT, MAKEWPARAM(idOrIndex, state), reinterpret_cast<LPARAM>(menu_));
}

void PopupMenuTracker::Step(int direction) {
  const int count = static_cast<int>(items_.size());
  int index = hot_;
  for (int tried = 0; tried < count; ++tried) {
    index = (index + direction + count) % count;
    if (!(items_[static_cast<size_t>(index)].type & MF_SEPARATOR)) {
      Hover(index);
      return;
    }
  }
}

int PopupMenuTracker::ItemAt(POINT client) const {
  for (size_t i = 0; i < rects_.size(); ++i) {
    if (PtInRect(&rects_[i], client) && !(items_[i].type & MF_SEPARATOR)) return static_cast<int>(i);
  }
  return -1;
}

void PopupMenuTracker::MouseMove(POINT client) { Hover(ItemAt(client)); }

void PopupMenuTracker::MouseUp(POINT client) {
  const int index = ItemAt(client);
  if (index >= 0) Choose(index);
}

void PopupMenuTracker::Paint(HWND hwnd) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd, &paint);
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < items_.size(); ++i) {
    const MenuItem& item = items_[i];
    RECT rect = rects_[i];
    if (item.type & MF_SEPARATOR) {
      RECT line{rect.left + 1, (rect.top + rect.bottom) / 2 - 1, rect.right - 1, (rect.top + rect.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    const bool hot = static_cast<int>(i) == hot_;
    const bool grayed = (item.state & (MF_GRAYED | MF_DISABLED)) != 0;
    FillRect(dc, &rect, GetSysColorBrush(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    if (item.state & MF_CHECKED) {
      RECT mark{rect.left, rect.top, rect.left + kTextIndent, rect.bottom};
      DrawTextW(dc, (item.type & MFT_RADIOCHECK) ? L"\u2022" : L"\u2713", 1, &mark,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    RECT text{rect.left + kTextIndent, rect.top, rect.right - kTextIndent, rect.bottom};
    const std::wstring label = Before(item.text, L'\t');
    const std::wstring accelerator = After(item.text, L'\t');
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawTextW(dc, accelerator.c_str(), static_cast<int>(accelerator.size()), &text,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (item.subMenu) {
      RECT arrow{rect.right - kTextIndent, rect.top, rect.right, rect.bottom};
      DrawTextW(dc, L"\u25B8", 1, &arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  SelectObject(dc, previous);
  EndPaint(hwnd, &paint);
}

}  // namespace qw::dialogs
