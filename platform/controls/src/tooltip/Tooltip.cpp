/*
 * Keeps a list of tools, works out from relayed mouse messages which one the mouse is in, and
 * shows, places, paints and hides the window that carries its text. Messages enter through Handle,
 * which offers them to HandleToolMessage before the ordinary window messages. Relay records the
 * tool under the mouse in current_ and starts the show timer; OnTimer then calls Show, which sets
 * shown_ and starts the timers that lead to Hide. Both fields are indexes into tools_, with -1 for
 * none, so removing a tool has to adjust them. Owners are asked for text and told of showing and
 * hiding through WM_NOTIFY, and may change the tool list while they answer, so Show and ToolText
 * return to an index afterwards.
 */
#include "tooltip/Tooltip.h"

#include "qc/ControlFont.h"

#include <algorithm>
#include <cwchar>

#include "qc/ControlClass.h"
#include "tooltip/ToolSubclass.h"

namespace qc {
namespace {

// CS_SAVEBITS lets the system keep the pixels beneath the tip, so hiding it can restore them
// without a repaint of the windows below.
const ControlClass kTooltipRegistration{TOOLTIPS_CLASSW, StatefulProc<Tooltip>, CS_DBLCLKS | CS_SAVEBITS};

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
constexpr UINT kLeaveCheckMs = 100;
constexpr int kTextLimit = 80;  // what callers of TTM_GETTOOLINFO and TTM_GETTEXT may rely on
constexpr int kBorder = 1;
constexpr int kPadding = 2;
constexpr int kCursorHeight = 20;

// Relay treats each of these as a click that dismisses the tip. Non-client presses count too,
// since a press on a caption or frame should also clear it.
bool IsButtonMessage(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      return true;
    default:
      return false;
  }
}

// Tool text as given: a string, a resource id of the string table, or nothing.
std::wstring ResolveText(LPCWSTR text) {
  // Callback text yields an empty string here; ToolText asks the owner for it when it is needed.
  if (!text || text == LPSTR_TEXTCALLBACKW) return {};
  if (!IS_INTRESOURCE(text)) return text;
  const UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(text));
  LPCWSTR stored = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource itself instead of
  // copying. That text need not end in a null, so the returned length has to bound the string
  // built from it.
  const int length = LoadStringW(nullptr, id, reinterpret_cast<LPWSTR>(&stored), 0);
  return length > 0 ? std::wstring(stored, static_cast<size_t>(length)) : std::wstring();
}

bool SameTool(const TTTOOLINFOW& info, HWND hwnd, UINT_PTR id) { return info.hwnd == hwnd && info.uId == id; }

// Copies at most capacity - 1 characters and always ends with a null: with a capacity of 80, a
// text of 100 characters is cut to 79. A null buffer or a capacity of 0 writes nothing, which also
// keeps capacity - 1 from wrapping around.
void CopyText(const std::wstring& text, LPWSTR buffer, size_t capacity) {
  if (!buffer || capacity == 0) return;
  const size_t count = std::min(text.size(), capacity - 1);
  std::wmemcpy(buffer, text.data(), count);
  buffer[count] = L'\0';
}

}  // namespace

Tooltip::Tooltip(HWND hwnd, const CREATESTRUCTW* /*create*/)
    : hwnd_(hwnd), background_(GetSysColor(COLOR_INFOBK)), text_(GetSysColor(COLOR_INFOTEXT)) {
  // A delay of -1 selects the system default, so all three delays are derived from the
  // double-click time before the first message arrives.
  SetDelay(TTDT_AUTOMATIC, -1);
  SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
}

LRESULT Tooltip::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = true;
  // The flag is needed because 0 is a valid answer to many tool messages; the result alone can't
  // tell a handled message from an unknown one.
  const LRESULT result = HandleToolMessage(message, wParam, lParam, &handled);
  if (handled) return result;
  switch (message) {
    case WM_NCHITTEST:
      // Makes the tip invisible to the mouse, so that windows of the same thread beneath it keep
      // getting the moves and clicks.
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_SETFONT:
      // Only the handle is kept and it is not deleted here, so the sender must keep the font alive
      // as long as the control uses it.
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_DESTROY:
      // Each subclassed window must be released while this handle still identifies the tooltip,
      // otherwise it would go on relaying to a destroyed window. With TTF_IDISHWND the tool id is
      // itself the window to release.
      for (const Tool& tool : tools_) {
        if (tool.flags & TTF_SUBCLASS) {
          ToolSubclass::Remove((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd, hwnd);
        }
      }
      tools_.clear();
      current_ = shown_ = -1;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT Tooltip::HandleToolMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  // Only the messages that take a tool description may use this pointer. The others carry a
  // number, a packed point or another structure in lParam and cast it again for themselves.
  auto* info = reinterpret_cast<TTTOOLINFOW*>(lParam);
  switch (message) {
    case TTM_ADDTOOLW:
      return AddTool(info);
    case TTM_DELTOOLW:
      DelTool(info);
      return 0;
    case TTM_NEWTOOLRECTW:
      if (Tool* tool = FindTool(info)) tool->rect = info->rect;
      return 0;
    case TTM_GETTOOLINFOW: {
      Tool* tool = FindTool(info);
      if (!tool) return FALSE;
      CopyOut(*tool, info);
      return TRUE;
    }
    case TTM_SETTOOLINFOW:
      if (Tool* tool = FindTool(info)) {
        tool->flags = info->uFlags;
        tool->rect = info->rect;
        // Callers with the older, shorter structure have no lParam member, so reading it would run
        // past the end of their memory.
        if (info->cbSize >= TTTOOLINFOW_V2_SIZE) tool->lParam = info->lParam;
        TakeText(tool, info);
      }
      return 0;
    case TTM_UPDATETIPTEXTW:
      if (Tool* tool = FindTool(info)) {
        TakeText(tool, info);
        // A visible tip is shown again to take the new size and text; tracking_ is passed on so
        // that a tracked tip stays at its tracked position.
        if (IndexOf(tool) == shown_) Show(tool, tracking_);
      }
      return 0;
    case TTM_GETTEXTW: {
      Tool* tool = FindTool(info);
      if (!tool || !info->lpszText) return 0;
      // wParam is the capacity of the caller's buffer in characters; 0 falls back to the limit
      // that callers may count on.
      CopyText(ToolText(tool), info->lpszText, wParam ? wParam : kTextLimit);
      return 0;
    }
    case TTM_ENUMTOOLSW:
      if (wParam >= tools_.size() || !info) return FALSE;
      CopyOut(tools_[wParam], info);
      return TRUE;
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(tools_.size());
    case TTM_GETCURRENTTOOLW:
      if (current_ < 0) return FALSE;
      if (info) CopyOut(tools_[current_], info);
      return TRUE;
    case TTM_RELAYEVENT:
      Relay(reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_ACTIVATE:
      active_ = wParam != 0;
      if (!active_) {
        // A show timer that is still running does no harm: when it fires, OnTimer finds neither an
        // active control nor a current tool.
        Hide();
        current_ = -1;
      }
      return 0;
    case TTM_POP:
      // The next relayed move starts over, also within the same tool.
      KillTimer(hwnd_, kShowTimer);
      Hide();
      current_ = -1;
      return 0;
    case TTM_POPUP:
      if (current_ >= 0) Show(&tools_[current_], false);
      return 0;
    case TTM_TRACKACTIVATE: {
      Tool* tool = FindTool(info);
      // While tracking_ is set, Relay ignores the mouse and the owner alone moves and hides the
      // tip. Passing FALSE, or a tool that isn't in the list, ends the tracking.
      if (wParam && tool) {
        tracking_ = true;
        Show(tool, true);
      } else if (tracking_) {
        tracking_ = false;
        Hide();
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      trackPosition_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (tracking_ && shown_ >= 0) Show(&tools_[shown_], true);
      return 0;
    case TTM_SETDELAYTIME:
      // The low word is read as signed so that 0xFFFF becomes -1, which SetDelay takes as a
      // request for the default.
      SetDelay(wParam, static_cast<int>(static_cast<SHORT>(LOWORD(lParam))));
      return 0;
    case TTM_GETDELAYTIME:
      switch (wParam) {
        case TTDT_RESHOW: return reshowDelay_;
        case TTDT_AUTOPOP: return autopopDelay_;
        case TTDT_INITIAL: return initialDelay_;
        default: return 0;
      }
    case TTM_SETMAXTIPWIDTH: {
      const int old = maxWidth_;
      maxWidth_ = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return maxWidth_;
    case TTM_SETTIPBKCOLOR:
      background_ = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      text_ = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return static_cast<LRESULT>(background_);
    case TTM_GETTIPTEXTCOLOR:
      return static_cast<LRESULT>(text_);
    case TTM_SETMARGIN:
      if (lParam) margin_ = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    case TTM_GETMARGIN:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = margin_;
      return 0;
    case TTM_WINDOWFROMPOINT:
      return lParam ? reinterpret_cast<LRESULT>(WindowFromPoint(*reinterpret_cast<const POINT*>(lParam))) : 0;
    case TTM_HITTESTW:
      return HitTest(reinterpret_cast<TTHITTESTINFOW*>(lParam));
    case TTM_UPDATE:
      if (shown_ >= 0) Show(&tools_[shown_], tracking_);
      return 0;
    case TTM_GETBUBBLESIZE: {
      Tool* tool = FindTool(info);
      if (!tool) return 0;
      const SIZE size = BubbleSize(ToolText(tool));
      return MAKELONG(size.cx, size.cy);
    }
    case TTM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return 0;
      // A nonzero wParam turns a text rectangle into a window rectangle, growing it by 1 + 2 = 3
      // pixels on each side; zero does the reverse.
      const int grow = (wParam ? 1 : -1) * (kBorder + kPadding);
      InflateRect(rect, grow, grow);
      return TRUE;
    }
    case TTM_SETTITLEW:
      title_ = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
      return TRUE;
    default:
      *handled = false;
      return 0;
  }
}

// ---- Tools ---------------------------------------------------------------------

BOOL Tooltip::AddTool(const TTTOOLINFOW* info) {
  if (!info || info->cbSize < TTTOOLINFOW_V1_SIZE) return FALSE;
  // A tool is identified by its window and id together. Adding the same pair again overwrites the
  // existing entry, so the list holds no duplicates.
  Tool* tool = FindTool(info);
  if (!tool) {
    tools_.emplace_back();
    tool = &tools_.back();
  }
  tool->flags = info->uFlags;
  tool->hwnd = info->hwnd;
  tool->id = info->uId;
  tool->rect = info->rect;
  tool->lParam = info->cbSize >= TTTOOLINFOW_V2_SIZE ? info->lParam : 0;
  TakeText(tool, info);
  if (tool->flags & TTF_SUBCLASS) {
    ToolSubclass::Add((tool->flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool->id) : tool->hwnd, hwnd_);
  }
  return TRUE;
}

void Tooltip::DelTool(const TTTOOLINFOW* info) {
  Tool* tool = FindTool(info);
  if (!tool) return;
  const int index = IndexOf(tool);
  // Hide has to run before the erase, because it uses the index to tell the owner which tool's tip
  // went away.
  if (index == shown_) Hide();
  if (tool->flags & TTF_SUBCLASS) {
    ToolSubclass::Remove((tool->flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool->id) : tool->hwnd, hwnd_);
  }
  tools_.erase(tools_.begin() + index);
  // Keeps an index on the same tool after the erase. With tool 2 removed, an index of 4 becomes 3,
  // an index of 2 becomes -1, and an index of 1 stays.
  auto shift = [index](int& slot) {
    if (slot == index) {
      slot = -1;
    } else if (slot > index) {
      --slot;
    }
  };
  shift(current_);
  shift(shown_);
}

Tooltip::Tool* Tooltip::FindTool(const TTTOOLINFOW* info) {
  if (!info || info->cbSize < TTTOOLINFOW_V1_SIZE) return nullptr;
  for (Tool& tool : tools_) {
    if (SameTool(*info, tool.hwnd, tool.id)) return &tool;
  }
  return nullptr;
}

// Works by pointer distance, so the pointer must come from the current contents of tools_; adding
// or erasing a tool makes older pointers unusable. Null gives -1, the same value the index fields
// use for no tool.
int Tooltip::IndexOf(const Tool* tool) const { return tool ? static_cast<int>(tool - tools_.data()) : -1; }

void Tooltip::CopyOut(const Tool& tool, TTTOOLINFOW* info) const {
  info->uFlags = tool.flags;
  info->hwnd = tool.hwnd;
  info->uId = tool.id;
  info->rect = tool.rect;
  info->hinst = tool.hinst;
  // The caller supplies the buffer in lpszText, with room for at least 80 characters. A null
  // pointer means the text isn't wanted, and the callback marker isn't a buffer, so neither is
  // written to.
  if (tool.callback) {
    info->lpszText = LPSTR_TEXTCALLBACKW;
  } else if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACKW) {
    CopyText(tool.text, info->lpszText, kTextLimit);
  }
  if (info->cbSize >= TTTOOLINFOW_V2_SIZE) info->lParam = tool.lParam;
}

void Tooltip::TakeText(Tool* tool, const TTTOOLINFOW* info) {
  tool->hinst = info->hinst;
  tool->callback = info->lpszText == LPSTR_TEXTCALLBACKW;
  tool->text = ResolveText(info->lpszText);
}

// Returns stored text directly, and for callback tools asks the owner with TTN_GETDISPINFOW. The
// owner may fill szText, point lpszText at its own string, or give a resource id, and each of
// these is handled below. With TTF_DI_SETITEM the answer is stored and the owner isn't asked
// again.
std::wstring Tooltip::ToolText(Tool* tool) {
  if (!tool->callback) return tool->text;
  // Taken before the owner is called, since the tool pointer may dangle afterwards if the list
  // changed.
  const int index = IndexOf(tool);
  NMTTDISPINFOW info{};
  info.lpszText = info.szText;
  info.uFlags = tool->flags;
  info.lParam = tool->lParam;
  Notify(*tool, &info.hdr, TTN_GETDISPINFOW);
  std::wstring text;
  if (info.lpszText == info.szText) {
    // The length is bounded by the array, so an owner that fills it without a closing null can't
    // cause a read past its end.
    text.assign(info.szText, wcsnlen(info.szText, std::size(info.szText)));
  } else if (info.lpszText != LPSTR_TEXTCALLBACKW) {
    text = ResolveText(info.lpszText);
  }
  // The owner may have removed tools while it answered.
  if ((info.uFlags & TTF_DI_SETITEM) && index < static_cast<int>(tools_.size())) {
    tools_[index].text = text;
    tools_[index].callback = false;
  }
  return text;
}

// A null window skips the test for the window that got the message. The leave timer needs this, as
// it knows only the cursor position. PtInRect leaves out the right and bottom edges, so tools that
// share an edge don't overlap.
bool Tooltip::ToolContains(const Tool& tool, HWND window, POINT screen) const {
  if (tool.flags & TTF_IDISHWND) {
    HWND toolWindow = reinterpret_cast<HWND>(tool.id);
    if (window && window != toolWindow) return false;
    RECT area;
    return GetWindowRect(toolWindow, &area) && PtInRect(&area, screen);
  }
  if (window && window != tool.hwnd) return false;
  POINT client = screen;
  ScreenToClient(tool.hwnd, &client);
  return PtInRect(&tool.rect, client) != FALSE;
}

Tooltip::Tool* Tooltip::ToolAt(HWND window, POINT screen) {
  for (Tool& tool : tools_) {
    if (ToolContains(tool, window, screen)) return &tool;
  }
  return nullptr;
}

BOOL Tooltip::HitTest(TTHITTESTINFOW* info) {
  if (!info) return FALSE;
  POINT screen = info->pt;
  // The caller gives the point in client coordinates of its window, while ToolAt compares in
  // screen coordinates.
  ClientToScreen(info->hwnd, &screen);
  Tool* tool = ToolAt(info->hwnd, screen);
  if (!tool) return FALSE;
  if (info->ti.cbSize >= TTTOOLINFOW_V1_SIZE) CopyOut(*tool, &info->ti);
  return TRUE;
}

// ---- Showing and hiding --------------------------------------------------------------

void Tooltip::Relay(const MSG* message) {
  if (!message || tracking_) return;
  if (IsButtonMessage(message->message)) {
    KillTimer(hwnd_, kShowTimer);
    Hide();
    // Moves within the clicked tool leave current_ unchanged and return early below, so the flag
    // lasts until another tool or none is entered.
    clicked_ = current_ >= 0;
    return;
  }
  if (message->message != WM_MOUSEMOVE && message->message != WM_NCMOUSEMOVE) return;
  POINT screen{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
  // WM_NCMOUSEMOVE already carries screen coordinates; only the client move needs converting.
  if (message->message == WM_MOUSEMOVE) ClientToScreen(message->hwnd, &screen);
  const int index = IndexOf(ToolAt(message->hwnd, screen));
  if (index == current_) return;
  // Must be read before Hide resets shown_. Going straight from a visible tip to another tool uses
  // the shorter reshow delay instead of the initial one.
  const bool wasShowing = shown_ >= 0;
  Hide();
  KillTimer(hwnd_, kShowTimer);
  current_ = index;
  clicked_ = false;
  if (index < 0 || !active_) return;
  const int delay = wasShowing ? reshowDelay_ : initialDelay_;
  if (delay <= 0) {
    // Calling the timer handler directly keeps the checks for an active control, a click and an
    // active owner in one place.
    OnTimer(kShowTimer);
    return;
  }
  SetTimer(hwnd_, kShowTimer, static_cast<UINT>(delay), nullptr);
}

void Tooltip::OnTimer(UINT_PTR id) {
  switch (id) {
    case kShowTimer:
      // Windows timers repeat, so this one is stopped to fire just once per entered tool.
      KillTimer(hwnd_, kShowTimer);
      if (current_ >= 0 && active_ && !clicked_ && OwnerActive(tools_[current_])) Show(&tools_[current_], false);
      break;
    case kPopTimer:
      Hide();
      break;
    case kLeaveTimer: {
      if (shown_ < 0 || tracking_) break;
      POINT cursor{};
      GetCursorPos(&cursor);
      // Once the mouse is over a window that relays nothing, no message reports that it left, so
      // the position is polled every 100 ms. Clearing current_ lets a return to the same tool
      // start over.
      if (!ToolContains(tools_[shown_], nullptr, cursor)) {
        Hide();
        current_ = -1;
      }
      break;
    }
    default:
      break;
  }
}

// Without TTS_ALWAYSTIP a tip appears only if its tool belongs to the same top-level window as
// this thread's active window. GetActiveWindow gives null when none of the thread's windows is
// active, and then no tip shows.
bool Tooltip::OwnerActive(const Tool& tool) const {
  if (GetWindowLongW(hwnd_, GWL_STYLE) & TTS_ALWAYSTIP) return true;
  HWND toolWindow = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
  HWND active = GetActiveWindow();
  return active && GetAncestor(toolWindow, GA_ROOT) == GetAncestor(active, GA_ROOT);
}

void Tooltip::Show(Tool* tool, bool tracking) {
  const int index = IndexOf(tool);
  // This may call the owner, which may add or remove tools. Hence the index is checked against the
  // list and the pointer fetched again before use.
  std::wstring text = ToolText(tool);
  if (index >= static_cast<int>(tools_.size())) return;
  tool = &tools_[index];
  if (text.empty()) {
    Hide();
    return;
  }
  shownText_ = std::move(text);
  SetWindowTextW(hwnd_, shownText_.c_str());
  const SIZE size = BubbleSize(shownText_);
  const bool wasShown = shown_ == index;
  shown_ = index;
  NMHDR header{};
  // TTN_SHOW is sent only when the tip changes to this tool, not on a refresh. A nonzero answer
  // means that the owner has positioned the window itself, so just its size is set below.
  const bool placedByOwner = !wasShown && Notify(*tool, &header, TTN_SHOW) != 0;
  if (index >= static_cast<int>(tools_.size())) return;
  if (placedByOwner) {
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    Place(tools_[index], size, tracking);
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
  if (!tracking) {
    // Setting a timer with an id in use restarts it, so a refresh also starts the auto-pop time
    // afresh. Tracked tips get neither timer, because the owner decides when they go.
    SetTimer(hwnd_, kPopTimer, static_cast<UINT>(std::max(autopopDelay_, 1)), nullptr);
    SetTimer(hwnd_, kLeaveTimer, kLeaveCheckMs, nullptr);
  }
}

// Picks the corner from the tracked point, the middle of the tool or the cursor, then keeps the
// tip on the virtual screen, which spans all monitors.
void Tooltip::Place(const Tool& tool, SIZE size, bool tracking) {
  POINT at{};
  if (tracking) {
    at = trackPosition_;
    if (!(tool.flags & TTF_ABSOLUTE)) at.y += kCursorHeight / 2;
  } else if (tool.flags & TTF_CENTERTIP) {
    RECT area = tool.rect;
    if (tool.flags & TTF_IDISHWND) {
      GetWindowRect(reinterpret_cast<HWND>(tool.id), &area);
    } else {
      MapWindowPoints(tool.hwnd, nullptr, reinterpret_cast<POINT*>(&area), 2);
    }
    // Centred below the tool: for an area from x 100 to 200 and a tip 60 wide, x is (300 - 60) / 2
    // = 120.
    at = POINT{(area.left + area.right - size.cx) / 2, area.bottom + 2};
  } else {
    GetCursorPos(&at);
    at.y += kCursorHeight;
  }
  const int screenRight = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int screenBottom = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // The left limit is applied last, so a tip wider than the screen loses its right end and not the
  // start of its text. With a right edge at 1920, a tip 200 wide wanted at 1800 moves to 1720.
  at.x = std::max(std::min(at.x, static_cast<LONG>(screenRight - size.cx)), static_cast<LONG>(GetSystemMetrics(SM_XVIRTUALSCREEN)));
  at.y = std::max(std::min(at.y, static_cast<LONG>(screenBottom - size.cy)), static_cast<LONG>(GetSystemMetrics(SM_YVIRTUALSCREEN)));
  SetWindowPos(hwnd_, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void Tooltip::Hide() {
  // Stopped even if nothing is shown, so that no late tick acts on a tip shown afterwards.
  KillTimer(hwnd_, kPopTimer);
  KillTimer(hwnd_, kLeaveTimer);
  if (shown_ < 0) return;
  const int index = shown_;
  // Cleared before the owner hears of it, so a message it sends back from TTN_POP sees the tip as
  // hidden and can't hide it twice.
  shown_ = -1;
  ShowWindow(hwnd_, SW_HIDE);
  NMHDR header{};
  Notify(tools_[index], &header, TTN_POP);
}

// Measures with the font and format that Paint uses, then adds frame and margins. Paint takes off
// the same amounts, so the two must change together. A text of 50 by 13 with no margins gives 56
// by 19, as the frame adds 2 * (1 + 2) = 6.
SIZE Tooltip::BubbleSize(const std::wstring& text) {
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, Font());
  RECT bounds{0, 0, maxWidth_ > 0 ? maxWidth_ : 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, TextFormat() | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  const int frame = 2 * (kBorder + kPadding);
  return SIZE{bounds.right - bounds.left + frame + margin_.left + margin_.right,
              bounds.bottom - bounds.top + frame + margin_.top + margin_.bottom};
}

UINT Tooltip::TextFormat() const {
  UINT format = DT_LEFT | DT_TOP;
  // A negative maximum width, the initial state, means a single line; otherwise the text wraps at
  // that width.
  format |= maxWidth_ >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
  if (GetWindowLongW(hwnd_, GWL_STYLE) & TTS_NOPREFIX) format |= DT_NOPREFIX;
  return format;
}

void Tooltip::SetDelay(WPARAM kind, int delay) {
  switch (kind) {
    case TTDT_AUTOMATIC: {
      // With a double-click time of 500 ms the defaults are 500 for the first tip, 5000 until it
      // pops and 100 when moving between tools.
      const int base = delay < 0 ? static_cast<int>(GetDoubleClickTime()) : delay;
      initialDelay_ = base;
      autopopDelay_ = base * 10;
      reshowDelay_ = base / 5;
      break;
    }
    case TTDT_INITIAL:
      initialDelay_ = delay < 0 ? static_cast<int>(GetDoubleClickTime()) : delay;
      break;
    case TTDT_AUTOPOP:
      autopopDelay_ = delay < 0 ? static_cast<int>(GetDoubleClickTime()) * 10 : delay;
      break;
    case TTDT_RESHOW:
      reshowDelay_ = delay < 0 ? static_cast<int>(GetDoubleClickTime()) / 5 : delay;
      break;
    default:
      break;
  }
}

// The header must be the first member of whatever structure the code implies, since the owner
// casts the pointer back to it. An owner window that no longer exists counts as answering 0.
LRESULT Tooltip::Notify(const Tool& tool, NMHDR* header, UINT code) {
  header->hwndFrom = hwnd_;
  header->idFrom = tool.id;
  header->code = code;
  if (!IsWindow(tool.hwnd)) return 0;
  return SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(header));
}

HFONT Tooltip::Font() const { return FontOrDefault(font_); }

void Tooltip::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  HBRUSH background = CreateSolidBrush(background_);
  FillRect(dc, &client, background);
  // This brush was created here and must be deleted; the system colour brush used for the frame
  // belongs to the system and must not be.
  DeleteObject(background);
  FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text_);
  RECT textArea = client;
  InflateRect(&textArea, -(kBorder + kPadding), -(kBorder + kPadding));
  textArea.left += margin_.left;
  textArea.top += margin_.top;
  textArea.right -= margin_.right;
  textArea.bottom -= margin_.bottom;
  // Draws the copy that Show stored instead of calling ToolText, so a repaint doesn't send the
  // owner a notification.
  DrawTextW(dc, shownText_.c_str(), static_cast<int>(shownText_.size()), &textArea, TextFormat());
  SelectObject(dc, old);
}

}  // namespace qc
