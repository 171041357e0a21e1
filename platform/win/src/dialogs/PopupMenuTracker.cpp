/*
 * Runs a pop-up menu as a modal loop on the calling thread. Track opens the top level and enters
 * Run, which offers each message to the message filter, then to the key and mouse handlers, and
 * dispatches what is left. levels_ is the stack of open windows, top menu first and each sub-menu
 * right after its parent; CloseFrom cuts it from the end. Choosing or cancelling only records the
 * outcome in done_ and chosen_, and the loop ends when it next checks. Owner handlers run in the
 * middle of this through SendMessageW and may end the menu, so the state is checked again after
 * some of those calls.
 */
#include "PopupMenuTracker.h"

#include <algorithm>
#include <mutex>

namespace qw::dialogs {
namespace {

constexpr UINT_PTR kHoverTimer = 1;
// The system's delay before a sub-menu opens under a resting pointer.
constexpr UINT kMenuShowDelayMs = 400;
// Sub-menus overlap their parent's border, as on Windows.
constexpr int kSubMenuOverlap = 3;

// One per thread. Track saves the previous value and restores it, so a menu opened from within
// another menu's loop hands control back to the outer one.
thread_local PopupMenuTracker* t_active = nullptr;

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until PopupMenuLevel::Open has stored the tracker; until then messages take the default
  // route.
  auto* tracker = reinterpret_cast<PopupMenuTracker*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (tracker) {
    switch (message) {
      case WM_PAINT: tracker->Paint(hwnd); return 0;
      case WM_TIMER:
        if (wParam != kHoverTimer) break;
        // Window timers repeat, so it is stopped here to make the hover delay fire once.
        KillTimer(hwnd, kHoverTimer);
        tracker->HoverDelayOver(hwnd);
        return 0;
      case WM_CANCELMODE: tracker->Cancel(); return 0;
      default: break;
    }
  }
  // A click on the menu must not take the activation away from the owner's window.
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

bool WorkAreaAt(POINT pt, RECT* work) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
  *work = monitor.rcWork;
  return true;
}

// The vertical wheel is left out, so HandleMouse does not take it and it is dispatched normally.
bool IsMouseMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

bool IsButtonDown(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
      return true;
    default: return false;
  }
}

bool IsButtonUp(UINT message) {
  return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP ||
         message == WM_NCRBUTTONUP;
}

}  // namespace

PopupMenuTracker* ActiveTracker() { return t_active; }

PopupMenuTracker::PopupMenuTracker(HMENU menu, HWND owner, UINT flags) : menu_(menu), owner_(owner), flags_(flags) {}

PopupMenuTracker::~PopupMenuTracker() { CloseFrom(0); }

// Aligned to the point as asked, then kept inside the work area of the
// point's monitor: a menu that would run off an edge opens on the other side
// of the point, and one that fits neither side is pushed in.
POINT PopupMenuTracker::Place(int x, int y, SIZE size) const {
  LONG left = x, top = y;
  if (flags_ & TPM_RIGHTALIGN) left -= size.cx;
  if (flags_ & TPM_CENTERALIGN) left -= size.cx / 2;
  if (flags_ & TPM_BOTTOMALIGN) top -= size.cy;
  if (flags_ & TPM_VCENTERALIGN) top -= size.cy / 2;
  RECT work{};
  if (!WorkAreaAt(POINT{x, y}, &work)) return POINT{left, top};
  // With the work area ending at 1920, a menu 200 wide at x = 1800 would reach 2000, so it flips
  // to 1600.
  if (left + size.cx > work.right) left = std::min<LONG>(left, x - size.cx);
  // The opposite case: right-aligned at x = 100 with a width of 200, left would be -100, so the
  // menu opens to the right from 100.
  if (left < work.left) left = std::max<LONG>(left, x);
  if (top + size.cy > work.bottom) top = std::min<LONG>(top, y - size.cy);
  if (top < work.top) top = std::max<LONG>(top, y);
  // The lower bound is applied last, so a menu larger than the work area keeps its left and top
  // edges visible and runs over at the right or bottom.
  left = std::max(work.left, std::min<LONG>(left, work.right - size.cx));
  top = std::max(work.top, std::min<LONG>(top, work.bottom - size.cy));
  return POINT{left, top};
}

// Beside the parent, level with the item: to the right when it fits, else
// to the left, and moved up as far as needed to stay inside the work area.
POINT PopupMenuTracker::PlaceSubMenu(size_t parent, int index, SIZE size) const {
  RECT frame{};
  GetWindowRect(levels_[parent]->window(), &frame);
  const RECT item = levels_[parent]->ItemOnScreen(index);
  LONG left = frame.right - kSubMenuOverlap;
  // The overlap equals the sub-menu's own padding of 2 plus a one-pixel border, which puts its
  // first item level with the parent item.
  LONG top = item.top - kSubMenuOverlap;
  RECT work{};
  if (!WorkAreaAt(POINT{item.left, item.top}, &work)) return POINT{left, top};
  // For a parent starting at 500 and a sub-menu 200 wide this gives 303, so the sub-menu ends at
  // 503, overlapping by 3.
  if (left + size.cx > work.right) left = frame.left + kSubMenuOverlap - size.cx;
  left = std::max(work.left, std::min<LONG>(left, work.right - size.cx));
  top = std::max(work.top, std::min<LONG>(top, work.bottom - size.cy));
  return POINT{left, top};
}

UINT PopupMenuTracker::Track(int x, int y) {
  static std::once_flag registered;
  std::call_once(registered, RegisterPopupClass);
  levels_.push_back(std::make_unique<PopupMenuLevel>(menu_));
  const SIZE size = levels_.front()->Layout();
  if (!levels_.front()->Open(owner_, Place(x, y, size), size, reinterpret_cast<LONG_PTR>(this))) {
    CloseFrom(0);
    return 0;
  }
  const HWND window = levels_.front()->window();
  PopupMenuTracker* outer = t_active;
  t_active = this;
  // Capture brings mouse messages meant for the thread's other windows to the menu, so that
  // HandleMouse sees presses outside it.
  SetCapture(window);
  Run();
  // A handler may have moved the capture elsewhere during the loop, and then it is not the menu's
  // to release.
  if (GetCapture() == window) ReleaseCapture();
  t_active = outer;
  CloseFrom(0);
  return chosen_;
}

void PopupMenuTracker::Run() {
  const bool notify = !(flags_ & TPM_NONOTIFY);
  bool idleSent = false;
  MSG msg{};
  // The window check ends the loop when the top window was destroyed from outside, for instance
  // together with its owner.
  while (!done_ && !levels_.empty() && IsWindow(levels_.front()->window())) {
    // Peeks without removing, just to learn whether the queue is empty. WM_ENTERIDLE goes out once
    // per idle spell, and the loop then starts over because the owner may have ended the menu
    // while handling it.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!idleSent && notify) {
        idleSent = true;
        SendMessageW(owner_, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(levels_.front()->window()));
        continue;
      }
    }
    // PeekMessageW also delivers sent messages, and one of them may have cancelled the menu.
    // Without this check GetMessageW could block on a finished menu.
    if (done_) break;
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      // WM_QUIT is meant for the program's outer loop, so it is posted again after being taken
      // here.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    idleSent = false;
    if (CallMsgFilterW(&msg, MSGF_MENU) || HandleKey(msg) || HandleMouse(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

int PopupMenuTracker::LevelAt(POINT screen) const {
  // Searched from the deepest level up, because a sub-menu lies over its parent's edge and must
  // win there.
  for (size_t level = levels_.size(); level-- > 0;) {
    if (levels_[level]->Contains(screen)) return static_cast<int>(level);
  }
  return -1;
}

// The mouse is the menu's while it is open, wherever it is: a press outside
// every level closes the menu and goes nowhere else.
bool PopupMenuTracker::HandleMouse(const MSG& msg) {
  if (!IsMouseMessage(msg.message)) return false;
  const int level = LevelAt(msg.pt);
  if (level < 0) {
    // Just a press closes the menu. Moves and releases outside are swallowed, so letting go of the
    // button that opened the menu does not close it.
    if (IsButtonDown(msg.message)) Cancel();
    return true;
  }
  const auto at = static_cast<size_t>(level);
  const int index = levels_[at]->ItemAt(msg.pt);
  if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
    Hover(at, index);
  } else if (IsButtonDown(msg.message)) {
    // Sets the highlight and closes deeper levels first; the sub-menu then opens at once instead
    // of after the hover delay.
    Hover(at, index);
    if (levels_[at]->OpensSubMenu(index)) OpenSubMenu(at, index, false);
  } else if (IsButtonUp(msg.message)) {
    // No earlier press on the item is required, so pressing, dragging to a command and releasing
    // chooses it.
    Choose(at, index);
  }
  return true;
}

bool PopupMenuTracker::HandleKey(const MSG& msg) {
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
    HandleKeyDown(msg.wParam);
    // The navigation keys are done at this point. Other keys are translated so that their WM_CHAR
    // arrives and can be matched against the mnemonics below.
    if (msg.wParam != VK_ESCAPE && msg.wParam != VK_LEFT && msg.wParam != VK_RIGHT && msg.wParam != VK_UP &&
        msg.wParam != VK_DOWN && msg.wParam != VK_RETURN) {
      TranslateMessage(&msg);
    }
    return true;
  }
  if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
    const size_t deepest = levels_.size() - 1;
    const int index = levels_[deepest]->ItemWithMnemonic(static_cast<wchar_t>(msg.wParam));
    if (index >= 0) {
      Hover(deepest, index);
      Enter(deepest, index);
    }
    return true;
  }
  return msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
}

// Keys act on the deepest open level.
void PopupMenuTracker::HandleKeyDown(WPARAM vk) {
  // Needs at least one open level, or the subtraction wraps; Run checks this on each pass.
  const size_t deepest = levels_.size() - 1;
  const int hot = levels_[deepest]->hot();
  switch (vk) {
    case VK_ESCAPE:
      if (deepest == 0) Cancel();
      else CloseFrom(deepest);
      break;
    case VK_LEFT:
      if (deepest > 0) CloseFrom(deepest);
      break;
    case VK_RIGHT:
      if (levels_[deepest]->OpensSubMenu(hot)) OpenSubMenu(deepest, hot, true);
      break;
    case VK_UP: Step(-1); break;
    case VK_DOWN: Step(1); break;
    case VK_RETURN: Enter(deepest, hot); break;
    default: break;
  }
}

void PopupMenuTracker::Cancel() {
  done_ = true;
  chosen_ = 0;
  // Cancel can run from a sent message while GetMessageW is waiting, and setting done_ alone would
  // not wake it. The empty message makes the loop look again.
  if (!levels_.empty()) PostMessageW(levels_.front()->window(), WM_NULL, 0, 0);
}

void PopupMenuTracker::Enter(size_t level, int index) {
  if (levels_[level]->OpensSubMenu(index)) {
    OpenSubMenu(level, index, true);
  } else {
    Choose(level, index);
  }
}

void PopupMenuTracker::Choose(size_t level, int index) {
  // Separators, disabled items, sub-menu items and index -1 all fail this test, and the menu then
  // stays open.
  if (!levels_[level]->IsCommand(index)) return;
  done_ = true;
  chosen_ = levels_[level]->item(index).id;
}

// Moving onto another item closes what the level had opened; a sub-menu item
// opens after the system's hover delay. Leaving a level for nothing keeps
// the item that leads to the open sub-menu lit.
void PopupMenuTracker::Hover(size_t level, int index) {
  PopupMenuLevel& menu = *levels_[level];
  // Repeated moves over the same item end here, so they neither restart the hover timer nor notify
  // the owner again.
  if (index == menu.hot()) return;
  const bool hasOpenSubMenu = levels_.size() > level + 1;
  if (index < 0 && hasOpenSubMenu) return;
  CloseFrom(level + 1);
  KillTimer(menu.window(), kHoverTimer);
  menu.SetHot(index);
  if (index < 0) return;
  if (menu.OpensSubMenu(index)) {
    SetTimer(menu.window(), kHoverTimer, kMenuShowDelayMs, nullptr);
  }
  if (flags_ & TPM_NONOTIFY) return;
  const MenuItem& item = menu.item(index);
  // MF_POPUP tells the owner how to read the low word: a sub-menu item at position 2 sends 2, a
  // command with id 40 sends 40.
  const UINT state = item.type | item.state | (item.subMenu ? MF_POPUP : 0);
  const UINT idOrIndex = item.subMenu ? static_cast<UINT>(index) : item.id;
  SendMessageW(owner_, WM_MENUSELECT, MAKEWPARAM(idOrIndex, state), reinterpret_cast<LPARAM>(menu.menu()));
}

void PopupMenuTracker::HoverDelayOver(HWND hwnd) {
  for (size_t level = 0; level < levels_.size(); ++level) {
    const int hot = levels_[level]->hot();
    if (levels_[level]->window() == hwnd && levels_[level]->OpensSubMenu(hot)) OpenSubMenu(level, hot, false);
  }
}

void PopupMenuTracker::Step(int direction) {
  const size_t deepest = levels_.size() - 1;
  const int index = levels_[deepest]->Next(levels_[deepest]->hot(), direction);
  if (index >= 0) Hover(deepest, index);
}

void PopupMenuTracker::OpenSubMenu(size_t level, int index, bool selectFirst) {
  // True when the hover delay or an earlier press has opened this very sub-menu; its window is
  // then kept and at most its first item gets selected.
  const bool alreadyOpen = levels_.size() > level + 1 && levels_[level + 1]->menu() == levels_[level]->item(index).subMenu;
  if (!alreadyOpen) {
    CloseFrom(level + 1);
    KillTimer(levels_[level]->window(), kHoverTimer);
    const HMENU subMenu = levels_[level]->item(index).subMenu;
    if (!(flags_ & TPM_NONOTIFY)) {
      // Sent before Layout reads the items, so that the owner can fill or update the sub-menu
      // first.
      SendMessageW(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(subMenu), MAKELPARAM(index, FALSE));
    }
    // The owner may have ended the menu while handling that message.
    if (done_ || levels_.size() <= level) return;
    levels_.push_back(std::make_unique<PopupMenuLevel>(subMenu));
    const SIZE size = levels_.back()->Layout();
    if (!levels_.back()->Open(owner_, PlaceSubMenu(level, index, size), size, reinterpret_cast<LONG_PTR>(this))) {
      CloseFrom(level + 1);
      return;
    }
  }
  // Keyboard opening selects the first item that is no separator. Step acts on the deepest level,
  // which is why it runs after the push.
  if (selectFirst && levels_.back()->hot() < 0) Step(1);
}

void PopupMenuTracker::CloseFrom(size_t level) {
  // Deepest first, so a sub-menu goes before its parent. A level past the end closes nothing,
  // which lets Hover call this without checking.
  while (levels_.size() > level) {
    levels_.back()->Close();
    levels_.pop_back();
  }
}

void PopupMenuTracker::Paint(HWND hwnd) {
  for (const auto& level : levels_) {
    if (level->window() == hwnd) {
      level->Paint(hwnd);
      return;
    }
  }
  // A window that belongs to no level still has its update region validated; otherwise WM_PAINT
  // would keep coming.
  PAINTSTRUCT paint{};
  BeginPaint(hwnd, &paint);
  EndPaint(hwnd, &paint);
}

}  // namespace qw::dialogs
