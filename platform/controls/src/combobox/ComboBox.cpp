#include "combobox/ComboBox.h"

#include "qc/ControlFont.h"

#include <algorithm>
#include <vector>

#include "listbox/ComboListLink.h"
#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

const ControlClass comboClass{L"COMBOBOX", StatefulProc<ComboBox>, CS_DBLCLKS | CS_PARENTDC};

constexpr int kEditId = 1001;
constexpr int kListId = 1000;
constexpr int kFrame = 2;        // the sunken edge around the field
constexpr int kFieldMargin = 1;  // between the edge and the field
constexpr int kShortestTextBuffer = 256;
constexpr wchar_t kEditProcProperty[] = L"QorviComboEditProc";
constexpr wchar_t kEditComboProperty[] = L"QorviComboOfEdit";

POINT PointFrom(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// The combo that made the edit, while the edit is still its child.
ComboBox* ComboOfEdit(HWND edit) {
  auto combo = reinterpret_cast<HWND>(GetPropW(edit, kEditComboProperty));
  if (!combo || !IsWindow(combo) || GetParent(edit) != combo) return nullptr;
  return StateOf<ComboBox>(combo);
}

LRESULT CALLBACK EditHook(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(edit, kEditProcProperty));
  ComboBox* combo = ComboOfEdit(edit);
  LRESULT result = 0;
  if (combo && combo->EditMessage(message, wParam, lParam, &result)) return result;
  if (message == WM_NCDESTROY) {
    RemovePropW(edit, kEditProcProperty);
    RemovePropW(edit, kEditComboProperty);
  }
  if (!previous) return DefWindowProcW(edit, message, wParam, lParam);
  result = CallWindowProcW(previous, edit, message, wParam, lParam);
  // Looked up again: the combo may be gone after the edit's own handling.
  if (message == WM_SETFOCUS) {
    if (ComboBox* owner = ComboOfEdit(edit)) owner->FocusGained();
  }
  return result;
}

}  // namespace

ComboBox::ComboBox(HWND hwnd, const CREATESTRUCTW* create) : hwnd_(hwnd), style_(static_cast<DWORD>(create->style)) {}

HFONT ComboBox::Font() const { return FontOrDefault(font_); }

int ComboBox::FontHeight() const {
  const TEXTMETRICW metrics = FontMetrics(hwnd_, Font());
  return std::max<int>(1, metrics.tmHeight);
}

// ---- Creation and layout -------------------------------------------------------

// The scroll bars a combo is made with belong to its list (ListStyle): the
// combo itself never shows one, so they leave its style before its frame is laid out.
void ComboBox::GiveScrollBarsToList() {
  constexpr LONG kScrollBars = WS_VSCROLL | WS_HSCROLL;
  const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  if (style & kScrollBars) SetWindowLongW(hwnd_, GWL_STYLE, style & ~kScrollBars);
}

DWORD ComboBox::ListStyle() const {
  DWORD style = WS_BORDER | LBS_COMBOBOX | LBS_NOTIFY | (style_ & (WS_VSCROLL | WS_HSCROLL));
  if (style_ & CBS_OWNERDRAWFIXED) style |= LBS_OWNERDRAWFIXED;
  if (style_ & CBS_OWNERDRAWVARIABLE) style |= LBS_OWNERDRAWVARIABLE;
  if (style_ & CBS_HASSTRINGS) style |= LBS_HASSTRINGS;
  if (style_ & CBS_SORT) style |= LBS_SORT;
  if (style_ & CBS_NOINTEGRALHEIGHT) style |= LBS_NOINTEGRALHEIGHT;
  if (style_ & CBS_DISABLENOSCROLL) style |= LBS_DISABLENOSCROLL;
  return style | (IsSimple() ? WS_CHILD | WS_VISIBLE : WS_POPUP);
}

void ComboBox::CreateList() {
  const DWORD exStyle = IsSimple() ? 0 : WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  list_ = CreateWindowExW(exStyle, L"ComboLBox", L"", ListStyle(), 0, 0, 0, 0, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(IsSimple() ? kListId : 0)), nullptr, hwnd_);
}

void ComboBox::CreateEdit() {
  DWORD style = WS_CHILD | WS_VISIBLE | ES_LEFT;
  if (style_ & CBS_AUTOHSCROLL) style |= ES_AUTOHSCROLL;
  if (style_ & CBS_UPPERCASE) style |= ES_UPPERCASE;
  if (style_ & CBS_LOWERCASE) style |= ES_LOWERCASE;
  if (!IsWindowEnabled(hwnd_)) style |= WS_DISABLED;
  edit_ = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 0, 0, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
  if (!edit_) return;
  const LONG_PTR previous = SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditHook));
  SetPropW(edit_, kEditProcProperty, reinterpret_cast<HANDLE>(previous));
  SetPropW(edit_, kEditComboProperty, reinterpret_cast<HANDLE>(hwnd_));
}

void ComboBox::Create(const CREATESTRUCTW* create) {
  fieldHeight_ = FontHeight();
  if (OwnerDraw()) {
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_COMBOBOX;
    measure.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    measure.itemID = static_cast<UINT>(-1);
    measure.itemHeight = static_cast<UINT>(fieldHeight_);
    SendMessageW(GetParent(hwnd_), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    fieldHeight_ = std::max<int>(1, static_cast<int>(measure.itemHeight));
  }
  listHeight_ = std::max(create->cy - ComboHeight(), fieldHeight_ + 2);
  CreateList();
  if (!IsDropList()) CreateEdit();
  if (!IsSimple()) ResizeToField();
  Layout();
}

int ComboBox::ComboHeight() const { return fieldHeight_ + 2 * (kFrame + kFieldMargin); }

RECT ComboBox::ButtonRect() const {
  if (IsSimple()) return RECT{};
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int width = GetSystemMetrics(SM_CXVSCROLL);
  return RECT{std::max<int>(kFrame, client.right - kFrame - width), kFrame, client.right - kFrame,
              client.bottom - kFrame};
}

RECT ComboBox::ItemRect() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int inset = kFrame + kFieldMargin;
  const int right = IsSimple() ? client.right - inset : ButtonRect().left - kFieldMargin;
  return RECT{inset, inset, std::max<int>(inset, right), inset + fieldHeight_};
}

void ComboBox::ResizeToField() {
  RECT window{};
  GetWindowRect(hwnd_, &window);
  sizing_ = true;
  SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left, ComboHeight(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  sizing_ = false;
}

void ComboBox::Layout() {
  const RECT item = ItemRect();
  if (edit_) MoveWindow(edit_, item.left, item.top, item.right - item.left, item.bottom - item.top, TRUE);
  if (IsSimple() && list_) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int top = ComboHeight();
    MoveWindow(list_, 0, top, client.right, std::max<int>(0, client.bottom - top), TRUE);
  }
}

// ---- Items and selection ------------------------------------------------------------

LRESULT ComboBox::ToList(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (!list_ || !IsWindow(list_)) return LB_ERR;
  return SendMessageW(list_, message, wParam, lParam);
}

std::wstring ComboBox::ListText(int index) const {
  if (index < 0 || !HasStrings()) return {};
  const LRESULT length = ToList(LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (length < 0) return {};
  // Room for at least a short text, so a list window that under-reports the
  // length still has space to write into.
  std::vector<wchar_t> buffer(std::max<size_t>(static_cast<size_t>(length), kShortestTextBuffer) + 1, L'\0');
  if (ToList(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data())) == LB_ERR) return {};
  buffer.back() = L'\0';
  return std::wstring(buffer.data());
}

int ComboBox::CurrentSelection() const { return static_cast<int>(ToList(LB_GETCURSEL)); }

LRESULT ComboBox::SetSelection(int index) {
  const LRESULT answer = ToList(LB_SETCURSEL, static_cast<WPARAM>(index));
  ShowSelection();
  if (index < 0 || answer == LB_ERR) return CB_ERR;
  return index;
}

// Puts the selected item's text into the edit, or repaints the field.
void ComboBox::ShowSelection() {
  if (edit_) {
    SetEditText(ListText(CurrentSelection()));
    if (focused_) SendMessageW(edit_, EM_SETSEL, 0, -1);
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void ComboBox::SetEditText(const std::wstring& text) {
  settingEditText_ = true;
  SetWindowTextW(edit_, text.c_str());
  settingEditText_ = false;
}

// Selection moved by the keyboard: selected, shown and told to the parent.
void ComboBox::MoveSelection(int index) {
  const int count = static_cast<int>(ToList(LB_GETCOUNT));
  if (count <= 0) return;
  index = std::clamp(index, 0, count - 1);
  if (index == CurrentSelection()) return;
  SetSelection(index);
  notifiedSelection_ = index;
  NotifyCommand(hwnd_, CBN_SELCHANGE);
}

void ComboBox::SelectByLetter(wchar_t character) {
  if (!HasStrings() || character < L' ') return;
  const wchar_t prefix[2] = {character, L'\0'};
  const LRESULT found = ToList(LB_FINDSTRING, static_cast<WPARAM>(CurrentSelection()),
                               reinterpret_cast<LPARAM>(prefix));
  if (found >= 0) MoveSelection(static_cast<int>(found));
}

// ---- Drop-down ------------------------------------------------------------------------

int ComboBox::DroppedWidth() const {
  RECT window{};
  GetWindowRect(hwnd_, &window);
  return std::max<int>(droppedWidth_, window.right - window.left);
}

// The combo and its dropped list, in screen coordinates.
RECT ComboBox::DroppedRect() const {
  RECT window{};
  GetWindowRect(hwnd_, &window);
  return RECT{window.left, window.top, window.left + DroppedWidth(), window.bottom + listHeight_};
}

// Below the combo, as high as its items need up to the height the combo was
// made with; above it when the screen has no room below.
void ComboBox::PlaceList() {
  RECT window{};
  GetWindowRect(hwnd_, &window);
  const int count = std::max(1, static_cast<int>(ToList(LB_GETCOUNT)));
  int needed = 2;
  for (int i = 0; i < count && needed < listHeight_; ++i) {
    needed += std::max(1, static_cast<int>(ToList(LB_GETITEMHEIGHT, static_cast<WPARAM>(i))));
  }
  const int height = std::min(needed, std::max(listHeight_, fieldHeight_ + 2));
  int top = window.bottom;
  if (top + height > GetSystemMetrics(SM_CYSCREEN) && window.top - height >= 0) top = window.top - height;
  SetWindowPos(list_, HWND_TOPMOST, window.left, top, DroppedWidth(), height, SWP_NOACTIVATE);
}

void ComboBox::ShowDropDown(bool show) {
  if (IsSimple() || !list_) return;
  if (show == dropped_) return;
  if (!show) {
    CloseUp(Outcome::Quiet);
    return;
  }
  if (GetFocus() != hwnd_ && GetFocus() != edit_) SetFocus(hwnd_);
  dropped_ = true;
  selectionAtDrop_ = CurrentSelection();
  notifiedSelection_ = selectionAtDrop_;
  if (!Notify(CBN_DROPDOWN) || !dropped_) return;  // destroyed or closed again by the parent
  // A list window that was already shown during the notification has been
  // placed by whoever showed it.
  if (!IsWindowVisible(list_)) PlaceList();
  SetWindowPos(list_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  const int selection = CurrentSelection();
  if (selection >= 0) ToList(LB_SETCARETINDEX, static_cast<WPARAM>(selection));
  SetCapture(list_);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Sends a notification to the parent; false when the parent destroyed the
// combo while handling it, so the caller must not touch its state any more.
bool ComboBox::Notify(UINT code) {
  const HWND hwnd = hwnd_;
  NotifyCommand(hwnd, code);
  return IsWindow(hwnd) && StateOf<ComboBox>(hwnd) == this;
}

bool ComboBox::CloseUp(Outcome outcome) {
  if (!dropped_) return true;
  dropped_ = false;
  if (GetCapture() == list_) ReleaseCapture();
  ShowWindow(list_, SW_HIDE);
  InvalidateRect(hwnd_, nullptr, TRUE);
  if (outcome == Outcome::Ok) {
    const int selection = CurrentSelection();
    ShowSelection();
    if (selection != notifiedSelection_ && !Notify(CBN_SELCHANGE)) return false;
    if (!Notify(CBN_SELENDOK)) return false;
  } else if (outcome == Outcome::Cancel) {
    if (CurrentSelection() != selectionAtDrop_) SetSelection(selectionAtDrop_);
    if (!Notify(CBN_SELENDCANCEL)) return false;
  }
  return Notify(CBN_CLOSEUP);
}

void ComboBox::OnListEvent(WPARAM event, LPARAM lParam) {
  switch (static_cast<ComboListEvent>(event)) {
    case ComboListEvent::ItemChosen:
      if (dropped_) {
        CloseUp(Outcome::Ok);
      } else if (IsSimple()) {
        const int selection = CurrentSelection();
        ShowSelection();
        if (selection != notifiedSelection_) {
          notifiedSelection_ = selection;
          NotifyCommand(hwnd_, CBN_SELCHANGE);
        }
      }
      break;
    case ComboListEvent::ClickedOutside: CloseUp(Outcome::Cancel); break;
    case ComboListEvent::DoubleClicked:
      if (IsSimple()) NotifyCommand(hwnd_, CBN_DBLCLK);
      break;
  }
}

// ---- Input and focus --------------------------------------------------------------------

// Keys of the combo and of its edit; true when the combo used the key.
bool ComboBox::OnKey(UINT vk, bool alt) {
  const bool toggles = vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP)) ||
                       (extendedUI_ && !dropped_ && vk == VK_DOWN);
  if (toggles && !IsSimple()) {
    if (dropped_) {
      CloseUp(Outcome::Ok);
    } else {
      ShowDropDown(true);
    }
    return true;
  }
  if (dropped_ && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    CloseUp(vk == VK_RETURN ? Outcome::Ok : Outcome::Cancel);
    return true;
  }
  const int selection = CurrentSelection();
  const int count = static_cast<int>(ToList(LB_GETCOUNT));
  const int page = 8;
  switch (vk) {
    case VK_UP: MoveSelection(selection < 0 ? 0 : selection - 1); return true;
    case VK_DOWN: MoveSelection(selection + 1); return true;
    case VK_PRIOR: MoveSelection(selection - page); return true;
    case VK_NEXT: MoveSelection(std::max(selection, 0) + page); return true;
    case VK_HOME:
      if (edit_) return false;
      MoveSelection(0);
      return true;
    case VK_END:
      if (edit_) return false;
      MoveSelection(count - 1);
      return true;
    default: return false;
  }
}

// The wheel scrolls a dropped list and steps the selection of a closed combo.
void ComboBox::OnWheel(WPARAM wParam) {
  if (dropped_) {
    ToList(WM_MOUSEWHEEL, wParam);
    return;
  }
  const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
  if (notches == 0) return;
  const int selection = CurrentSelection();
  MoveSelection(selection < 0 ? 0 : selection - notches);
}

void ComboBox::OnButtonDown(POINT point) {
  if (GetFocus() != hwnd_ && GetFocus() != edit_) SetFocus(hwnd_);
  if (IsSimple()) return;
  const RECT button = ButtonRect();
  if (IsDropList() || PtInRect(&button, point)) ShowDropDown(!dropped_);
}

void ComboBox::FocusGained() {
  if (focused_) return;
  focused_ = true;
  if (edit_) SendMessageW(edit_, EM_SETSEL, 0, -1);
  InvalidateRect(hwnd_, nullptr, TRUE);
  NotifyCommand(hwnd_, CBN_SETFOCUS);
}

void ComboBox::FocusLost(HWND newFocus) {
  if (newFocus == hwnd_ || (edit_ && newFocus == edit_) || newFocus == list_) return;
  if (!focused_) return;
  if (!CloseUp(Outcome::Cancel)) return;
  focused_ = false;
  if (edit_) SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
  NotifyCommand(hwnd_, CBN_KILLFOCUS);
}

bool ComboBox::EditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_KEYDOWN: {
      const UINT vk = static_cast<UINT>(wParam);
      const bool ours = vk == VK_F4 || vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
                        (dropped_ && (vk == VK_RETURN || vk == VK_ESCAPE));
      if (!ours) return false;
      *result = 0;
      return OnKey(vk, false);
    }
    case WM_SYSKEYDOWN:
      if (wParam != VK_DOWN && wParam != VK_UP) return false;
      *result = 0;
      return OnKey(static_cast<UINT>(wParam), true);
    case WM_KILLFOCUS: FocusLost(reinterpret_cast<HWND>(wParam)); return false;
    case WM_MOUSEWHEEL:
      OnWheel(wParam);
      *result = 0;
      return true;
    case WM_GETDLGCODE: {
      if (!dropped_) return false;
      WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropW(edit_, kEditProcProperty));
      *result = (previous ? CallWindowProcW(previous, edit_, message, wParam, lParam) : 0) | DLGC_WANTALLKEYS;
      return true;
    }
    default: return false;
  }
}

// ---- Text -----------------------------------------------------------------------------------

LRESULT ComboBox::GetTextLength() const {
  if (edit_) return GetWindowTextLengthW(edit_);
  return static_cast<LRESULT>(ListText(CurrentSelection()).size());
}

LRESULT ComboBox::GetText(int size, LPWSTR buffer) const {
  if (buffer == nullptr || size <= 0) return 0;
  if (edit_) return GetWindowTextW(edit_, buffer, size);
  const std::wstring text = ListText(CurrentSelection());
  const size_t copied = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
  std::copy_n(text.begin(), copied, buffer);
  buffer[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

LRESULT ComboBox::SetText(LPCWSTR text) {
  if (edit_) {
    SetEditText(text ? text : L"");
    return TRUE;
  }
  if (!text || !*text) {
    SetSelection(-1);
    return TRUE;
  }
  const LRESULT found = ToList(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (found < 0) return CB_ERR;
  SetSelection(static_cast<int>(found));
  return TRUE;
}

// ---- Painting ----------------------------------------------------------------------------------

void ComboBox::DrawField(HDC dc, const RECT& field) {
  const int selection = CurrentSelection();
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  const bool highlighted = focused_ && !dropped_ && enabled;
  if (OwnerDraw()) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_COMBOBOX;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    draw.itemID = static_cast<UINT>(selection);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = ODS_COMBOBOXEDIT | (highlighted ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    draw.hwndItem = hwnd_;
    draw.hDC = dc;
    draw.rcItem = field;
    draw.itemData = selection >= 0 ? static_cast<ULONG_PTR>(ToList(LB_GETITEMDATA, static_cast<WPARAM>(selection)))
                                   : 0;
    SendMessageW(GetParent(hwnd_), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    return;
  }
  if (highlighted) {
    FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!enabled) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  const std::wstring text = ListText(selection);
  RECT textRect = field;
  textRect.left += 2;
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (highlighted) DrawFocusRect(dc, &field);
}

void ComboBox::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  HGDIOBJ oldFont = SelectObject(dc, Font());
  RECT client{};
  GetClientRect(hwnd_, &client);
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  HBRUSH brush = enabled ? ControlColorBrush(hwnd_, dc, IsDropList() ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT)
                         : GetSysColorBrush(COLOR_BTNFACE);
  if (IsSimple()) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT frame{0, 0, client.right, ComboHeight()};
    FillRect(dc, &frame, brush);
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  } else {
    FillRect(dc, &client, brush);
    RECT frame = client;
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
    RECT button = ButtonRect();
    DrawFrameControl(dc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (dropped_ ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
    if (IsDropList()) DrawField(dc, ItemRect());
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd_, &paint);
}

LRESULT ComboBox::FillInfo(COMBOBOXINFO* info) const {
  if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
  info->rcItem = ItemRect();
  info->rcButton = ButtonRect();
  info->stateButton = IsSimple() ? STATE_SYSTEM_INVISIBLE : (dropped_ ? STATE_SYSTEM_PRESSED : 0);
  info->hwndCombo = hwnd_;
  info->hwndItem = edit_ ? edit_ : hwnd_;
  info->hwndList = list_;
  return TRUE;
}

// ---- Messages ------------------------------------------------------------------------------------

LRESULT ComboBox::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ComboListMessage()) {
    OnListEvent(wParam, lParam);
    return 0;
  }
  const int index = static_cast<int>(wParam);
  switch (message) {
    case WM_NCCREATE:
      GiveScrollBarsToList();
      break;
    case WM_CREATE: Create(reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    case WM_DESTROY:
      if (dropped_ && GetCapture() == list_) ReleaseCapture();
      if (list_ && IsWindow(list_) && !IsSimple()) DestroyWindow(list_);
      list_ = nullptr;
      return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Layout(); return 0;
    case WM_WINDOWPOSCHANGING: {
      const LRESULT answer = DefWindowProcW(hwnd, message, wParam, lParam);
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      // Drop-down combos keep the height of their field: a taller size sets the list's height.
      if (!IsSimple() && !sizing_ && position && !(position->flags & SWP_NOSIZE) && position->cy != ComboHeight()) {
        if (position->cy > ComboHeight()) listHeight_ = position->cy - ComboHeight();
        position->cy = ComboHeight();
      }
      return answer;
    }
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (edit_) SendMessageW(edit_, WM_SETFONT, wParam, lParam);
      if (list_) SendMessageW(list_, WM_SETFONT, wParam, lParam);
      if (!OwnerDraw()) {
        fieldHeight_ = FontHeight();
        if (!IsSimple()) ResizeToField();
        Layout();
      }
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_ENABLE:
      if (edit_) EnableWindow(edit_, static_cast<BOOL>(wParam));
      if (!wParam) CloseUp(Outcome::Cancel);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const MSG* pending = reinterpret_cast<const MSG*>(lParam);
      if (dropped_ && pending && pending->message == WM_KEYDOWN &&
          (pending->wParam == VK_RETURN || pending->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETFOCUS:
      if (edit_) {
        SetFocus(edit_);
      } else {
        FocusGained();
      }
      return 0;
    case WM_KILLFOCUS: FocusLost(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(PointFrom(lParam)); return 0;
    case WM_KEYDOWN: OnKey(static_cast<UINT>(wParam), false); return 0;
    case WM_MOUSEWHEEL: OnWheel(wParam); return 0;
    case WM_SYSKEYDOWN:
      if ((wParam == VK_DOWN || wParam == VK_UP) && OnKey(static_cast<UINT>(wParam), true)) return 0;
      break;
    case WM_CHAR:
      if (IsDropList()) SelectByLetter(static_cast<wchar_t>(wParam));
      return 0;
    case WM_COMMAND:
      if (edit_ && reinterpret_cast<HWND>(lParam) == edit_ && !settingEditText_) {
        if (HIWORD(wParam) == EN_CHANGE) NotifyCommand(hwnd, CBN_EDITCHANGE);
        if (HIWORD(wParam) == EN_UPDATE) NotifyCommand(hwnd, CBN_EDITUPDATE);
      }
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      if (HWND parent = GetParent(hwnd)) {
        if (LRESULT brush = SendMessageW(parent, message, wParam, lParam)) return brush;
      }
      break;
    case WM_GETTEXT: return GetText(index, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: return GetTextLength();
    case WM_SETTEXT: return SetText(reinterpret_cast<LPCWSTR>(lParam));

    case CB_ADDSTRING: return ToList(LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return ToList(LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      const LRESULT answer = ToList(LB_DELETESTRING, wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return answer;
    }
    case CB_RESETCONTENT:
      ToList(LB_RESETCONTENT);
      if (edit_) SetEditText(L"");
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT: return ToList(LB_GETCOUNT);
    case CB_GETLBTEXT: return ToList(LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(LB_GETTEXTLEN, wParam);
    case CB_GETCURSEL: return ToList(LB_GETCURSEL);
    case CB_SETCURSEL: return SetSelection(index);
    case CB_FINDSTRING: return ToList(LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      const LRESULT found = ToList(LB_FINDSTRING, wParam, lParam);
      if (found < 0) return CB_ERR;
      return SetSelection(static_cast<int>(found));
    }
    case CB_GETITEMDATA: return ToList(LB_GETITEMDATA, wParam);
    case CB_SETITEMDATA: return ToList(LB_SETITEMDATA, wParam, lParam);
    case CB_GETITEMHEIGHT: return index == -1 ? fieldHeight_ : ToList(LB_GETITEMHEIGHT, wParam);
    case CB_SETITEMHEIGHT:
      if (index != -1) return ToList(LB_SETITEMHEIGHT, wParam, lParam);
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return CB_ERR;
      fieldHeight_ = LOWORD(lParam);
      if (!IsSimple()) ResizeToField();
      Layout();
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETTOPINDEX: return ToList(LB_GETTOPINDEX);
    case CB_SETTOPINDEX: return ToList(LB_SETTOPINDEX, wParam);
    case CB_GETHORIZONTALEXTENT: return ToList(LB_GETHORIZONTALEXTENT);
    case CB_SETHORIZONTALEXTENT: return ToList(LB_SETHORIZONTALEXTENT, wParam);
    case CB_INITSTORAGE: return ToList(LB_INITSTORAGE, wParam, lParam);
    case CB_SHOWDROPDOWN: ShowDropDown(wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return dropped_ ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return CB_ERR;
      *rect = DroppedRect();
      return TRUE;
    }
    case CB_SETDROPPEDWIDTH:
      if (index < 0) return CB_ERR;
      droppedWidth_ = index;
      return DroppedWidth();
    case CB_GETDROPPEDWIDTH: return DroppedWidth();
    case CB_SETEXTENDEDUI: extendedUI_ = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return extendedUI_ ? TRUE : FALSE;
    case CB_LIMITTEXT:
      if (!edit_) return CB_ERR;
      SendMessageW(edit_, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_SETEDITSEL:
      if (!edit_) return CB_ERR;
      SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
      return TRUE;
    case CB_GETEDITSEL:
      if (!edit_) return CB_ERR;
      return SendMessageW(edit_, EM_GETSEL, wParam, lParam);
    case CB_GETCOMBOBOXINFO: return FillInfo(reinterpret_cast<COMBOBOXINFO*>(lParam));
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qc

BOOL WINAPI GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi) {
  if (!pcbi || pcbi->cbSize != sizeof(COMBOBOXINFO) || !IsWindow(hwndCombo)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return SendMessageW(hwndCombo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(pcbi)) ? TRUE : FALSE;
}
