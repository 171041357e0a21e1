/*
 * Lays out, draws and hit-tests one window of a pop-up menu. Layout has to run first: it fills
 * items_ and rects_ as parallel lists, and their shared index is what painting, hit-testing and
 * the keyboard look-ups work with. Open then creates the window with the size Layout returned and
 * stores the tracker pointer in it, so that the window procedure can route messages back. hot_
 * holds the highlighted index, -1 for none, and changing it through SetHot repaints the window.
 */
#include "PopupMenuLevel.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace qw::dialogs {
namespace {

constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kTextIndent = 22;
constexpr int kMinWidth = 120;
constexpr int kPadding = 2;
constexpr DWORD kStyle = WS_POPUP | WS_BORDER;
constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;

std::wstring Before(const std::wstring& text, wchar_t separator) { return text.substr(0, text.find(separator)); }
std::wstring After(const std::wstring& text, wchar_t separator) {
  const size_t at = text.find(separator);
  return at == std::wstring::npos ? std::wstring() : text.substr(at + 1);
}

// Without an ampersand, find returns npos and at + 1 wraps to 0, so the first letter serves:
// "Open" gives O, "E&xit" gives X. Empty text or a trailing ampersand gives 0.
wchar_t Mnemonic(const std::wstring& text) {
  const size_t at = text.find(L'&');
  return at + 1 < text.size() ? static_cast<wchar_t>(std::towupper(text[at + 1])) : 0;
}

bool IsEnabled(const MenuItem& item) {
  return !(item.type & MF_SEPARATOR) && !(item.state & (MF_GRAYED | MF_DISABLED));
}

void PaintItem(HDC dc, const MenuItem& item, RECT rect, bool hot) {
  if (item.type & MF_SEPARATOR) {
    // A two-pixel band around the middle: a separator from 22 to 30 gets its line at 25 to 27.
    RECT line{rect.left + 1, (rect.top + rect.bottom) / 2 - 1, rect.right - 1, (rect.top + rect.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  const bool grayed = (item.state & (MF_GRAYED | MF_DISABLED)) != 0;
  FillRect(dc, &rect, GetSysColorBrush(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
  SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  if (item.state & MF_CHECKED) {
    RECT mark{rect.left, rect.top, rect.left + kTextIndent, rect.bottom};
    DrawTextW(dc, (item.type & MFT_RADIOCHECK) ? L"\u2022" : L"\u2713", 1, &mark,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // Label and accelerator share this rectangle, one drawn from the left and one from the right.
  // The indents on both sides stay free for the check mark and the sub-menu arrow.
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

}  // namespace

PopupMenuLevel::PopupMenuLevel(HMENU menu) : menu_(menu) {}

SIZE PopupMenuLevel::Layout() {
  MenuTable::Instance().Items(menu_, &items_);
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int width = kMinWidth;
  int top = kPadding;
  rects_.clear();
  for (const auto& item : items_) {
    SIZE text{};
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text);
    // The text is measured whole, tab and accelerator included. A text 100 wide needs 100 + 44 +
    // 20 = 164, while one 50 wide needs 114 and leaves kMinWidth in force.
    width = std::max<int>(width, text.cx + 2 * kTextIndent + 20);
    const int height = (item.type & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    // The right edge stays 0 until the widest item is known; the loop further down fills it in.
    rects_.push_back(RECT{kPadding, top, 0, top + height});
    top += height;
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  for (auto& rect : rects_) rect.right = width - kPadding;
  RECT frame{0, 0, width, top + kPadding};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

bool PopupMenuLevel::Open(HWND owner, POINT topLeft, SIZE size, LONG_PTR tracker) {
  window_ = CreateWindowExW(kExStyle, POPUPMENU_CLASS_NAME, L"", kStyle, topLeft.x, topLeft.y, size.cx, size.cy,
                            owner, nullptr, nullptr, nullptr);
  if (!window_) return false;
  // Set before the window is shown, so the first paint already finds its tracker. Messages sent
  // during creation still see null there.
  SetWindowLongPtrW(window_, GWLP_USERDATA, tracker);
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  return true;
}

// No destructor destroys the window, so a level must be closed before it is dropped. Clearing
// window_ makes a second call harmless.
void PopupMenuLevel::Close() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

void PopupMenuLevel::Paint(HWND hwnd) const {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd, &paint);
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < items_.size(); ++i) PaintItem(dc, items_[i], rects_[i], static_cast<int>(i) == hot_);
  SelectObject(dc, previous);
  EndPaint(hwnd, &paint);
}

int PopupMenuLevel::ItemAt(POINT screen) const {
  if (!window_) return -1;
  POINT client = screen;
  ScreenToClient(window_, &client);
  for (size_t i = 0; i < rects_.size(); ++i) {
    if (PtInRect(&rects_[i], client) && !(items_[i].type & MF_SEPARATOR)) return static_cast<int>(i);
  }
  return -1;
}

bool PopupMenuLevel::Contains(POINT screen) const {
  RECT rect{};
  return window_ && GetWindowRect(window_, &rect) && PtInRect(&rect, screen);
}

RECT PopupMenuLevel::ItemOnScreen(int index) const {
  RECT rect = rects_[static_cast<size_t>(index)];
  // Maps the rectangle as two points from client to screen coordinates. The index must be valid,
  // as nothing checks it here.
  MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool PopupMenuLevel::OpensSubMenu(int index) const {
  return index >= 0 && index < static_cast<int>(items_.size()) && item(index).subMenu && IsEnabled(item(index));
}

bool PopupMenuLevel::IsCommand(int index) const {
  return index >= 0 && index < static_cast<int>(items_.size()) && !item(index).subMenu && IsEnabled(item(index));
}

// Wraps at both ends and stops on disabled items too. With four items, -1 going up starts from 4
// and gives 3, and 3 going down gives 8 % 4 = 0. An empty menu never reaches the modulo.
int PopupMenuLevel::Next(int from, int direction) const {
  const int count = static_cast<int>(items_.size());
  int index = from < 0 && direction < 0 ? count : from;
  for (int tried = 0; tried < count; ++tried) {
    index = (index + direction + count) % count;
    if (!(item(index).type & MF_SEPARATOR)) return index;
  }
  return -1;
}

int PopupMenuLevel::ItemWithMnemonic(wchar_t key) const {
  const wchar_t upper = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(key)));
  for (size_t i = 0; i < items_.size(); ++i) {
    if (Mnemonic(items_[i].text) == upper) return static_cast<int>(i);
  }
  return -1;
}

void PopupMenuLevel::SetHot(int index) {
  if (index == hot_) return;
  hot_ = index;
  // The whole window is redrawn because both the old and the new item change colour.
  InvalidateRect(window_, nullptr, TRUE);
}

}  // namespace qw::dialogs
