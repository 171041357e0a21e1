/*
 * Implements the list window used both as a standalone list box and as the drop-down list of a
 * combo box. Handle turns messages into changes of the items, the selection, the caret and the top
 * row; item changes end in Changed, which refreshes scroll bars and repaints. A single-selection
 * list keeps its selection in current_, the other modes in a flag on each item, and anchor_ marks
 * the fixed end of an extended range. Inside a combo the list tells the combo about clicks through
 * ComboListMessage instead of notifying a parent. A parent may destroy the list while it is being
 * notified, so such calls come last or are followed by a check.
 */
#include "listbox/ListBox.h"

#include "qc/ControlFont.h"

#include <algorithm>
#include <cwctype>
#include <new>

#include "listbox/ComboListLink.h"
#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

const ControlClass listBoxClass{L"LISTBOX", StatefulProc<ListBox>, CS_DBLCLKS | CS_PARENTDC};
const ControlClass comboListClass{L"ComboLBox", StatefulProc<ListBox>, CS_DBLCLKS | CS_SAVEBITS};

constexpr int kTextMargin = 2;
constexpr int kWheelLines = 3;

// Compares character by character in lower case; if one text is the beginning of the other, the
// shorter sorts first, so "abc" comes before "ABCD".
int CompareNoCase(const std::wstring& a, const std::wstring& b) {
  const size_t length = std::min(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    const wint_t x = std::towlower(a[i]);
    const wint_t y = std::towlower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// An empty prefix matches every text, because the loop ends before the first comparison.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size() || std::towlower(text[i]) != std::towlower(prefix[i])) return false;
  }
  return true;
}

// The casts to short keep the sign: while the mouse is captured, a point above or left of the
// window has negative coordinates.
POINT PointFrom(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

ListBox::ListBox(HWND hwnd, const CREATESTRUCTW* create)
    : hwnd_(hwnd),
      combo_(reinterpret_cast<HWND>(create->lpCreateParams)),
      style_(static_cast<DWORD>(create->style)) {
  // The creation parameter is taken as the combo's handle only if it names an existing window;
  // otherwise the list works as a standalone one.
  if (combo_ && !IsWindow(combo_)) combo_ = nullptr;
  redraw_ = (style_ & LBS_NOREDRAW) == 0;
  // When several selection styles are set, the first match wins: LBS_NOSEL, then LBS_EXTENDEDSEL,
  // then LBS_MULTIPLESEL. A list in a combo is single-selection whatever its styles say.
  if (style_ & LBS_NOSEL) {
    mode_ = SelectionMode::None;
  } else if (style_ & LBS_EXTENDEDSEL) {
    mode_ = SelectionMode::Extended;
  } else if (style_ & LBS_MULTIPLESEL) {
    mode_ = SelectionMode::Multiple;
  } else {
    mode_ = SelectionMode::Single;
  }
  if (InCombo()) mode_ = SelectionMode::Single;
  itemHeight_ = FontHeight();
}

// Inside a combo the owner knows only the combo, so its identifier and its parent stand in for the
// list's own in owner messages.
UINT ListBox::ControlId() const { return static_cast<UINT>(GetDlgCtrlID(InCombo() ? combo_ : hwnd_)); }

HWND ListBox::OwnerWindow() const { return GetParent(InCombo() ? combo_ : hwnd_); }

HFONT ListBox::Font() const { return FontOrDefault(font_); }

// At least 1, because row heights are used as divisors and a row of height 0 could never be hit by
// the mouse.
int ListBox::FontHeight() const {
  const TEXTMETRICW metrics = FontMetrics(hwnd_, Font());
  return std::max<int>(1, metrics.tmHeight);
}

// ---- Items ---------------------------------------------------------------------

LRESULT ListBox::InsertItem(int index, LPARAM value, bool sorted) {
  // With strings, value is a pointer to the text, and a std::wstring can't be built from null.
  if (HasStrings() && value == 0) return LB_ERR;
  if (index < -1 || index > Count()) return LB_ERR;
  try {
    // A sorted insert ignores the index passed in; otherwise -1 means append, and an index equal
    // to the count does the same.
    if (sorted) {
      index = SortedPosition(value);
    } else if (index == -1) {
      index = Count();
    }
    Item item;
    if (HasStrings()) {
      item.text = reinterpret_cast<LPCWSTR>(value);
    } else {
      item.data = value;
    }
    items_.insert(items_.begin() + index, std::move(item));
  } catch (const std::bad_alloc&) {
    // Lack of memory is reported twice: LBN_ERRSPACE to the parent and LB_ERRSPACE to the sender
    // of the message.
    if (Notifies()) NotifyCommand(hwnd_, static_cast<UINT>(LBN_ERRSPACE));
    return LB_ERRSPACE;
  }
  // Measured after the insert, since the height is stored in the item itself.
  if (VariableHeight()) items_[index].height = MeasureItem(index, value);
  // Positions at or after the new item move along with the items they denote: with current_ at 2,
  // an insert at 1 makes it 3. A position of -1 stays, because index is at least 0 here.
  if (current_ >= index) ++current_;
  if (caret_ >= index) ++caret_;
  if (anchor_ >= index) ++anchor_;
  Changed();
  return index;
}

// Binary search for the place after the last item that is not greater, so equal items keep the
// order they were added in. Adding "Bob" to "ann", "bob", "cat" finds equality at 1, then a
// smaller value than at 2, and returns 2. It relies on the items already being in order.
int ListBox::SortedPosition(LPARAM value) {
  int low = 0;
  int high = Count();
  while (low < high) {
    const int middle = (low + high) / 2;
    const int order = HasStrings() ? CompareNoCase(reinterpret_cast<LPCWSTR>(value), items_[middle].text)
                                   : CompareOwnerItems(value, middle);
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// The owner orders owner-drawn items without strings.
int ListBox::CompareOwnerItems(LPARAM value, int index) {
  COMPAREITEMSTRUCT compare{};
  compare.CtlType = InCombo() ? ODT_COMBOBOX : ODT_LISTBOX;
  compare.CtlID = ControlId();
  compare.hwndItem = InCombo() ? combo_ : hwnd_;
  // The new item is not in the list yet and has no index, so the owner must compare it by
  // itemData1.
  compare.itemID1 = static_cast<UINT>(-1);
  compare.itemData1 = static_cast<ULONG_PTR>(value);
  compare.itemID2 = static_cast<UINT>(index);
  compare.itemData2 = static_cast<ULONG_PTR>(items_[index].data);
  return static_cast<int>(
      SendMessageW(OwnerWindow(), WM_COMPAREITEM, compare.CtlID, reinterpret_cast<LPARAM>(&compare)));
}

int ListBox::MeasureItem(int index, LPARAM data) {
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = InCombo() ? ODT_COMBOBOX : ODT_LISTBOX;
  measure.CtlID = ControlId();
  measure.itemID = static_cast<UINT>(index);
  // Filled in beforehand, so an owner that leaves the structure alone gets rows of the font's
  // height. The result is kept at 1 or more.
  measure.itemHeight = static_cast<UINT>(FontHeight());
  measure.itemData = static_cast<ULONG_PTR>(data);
  RECT client{};
  GetClientRect(hwnd_, &client);
  measure.itemWidth = static_cast<UINT>(client.right);
  SendMessageW(OwnerWindow(), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  return std::max<int>(1, static_cast<int>(measure.itemHeight));
}

void ListBox::SendDeleteItem(int index) {
  const Item& item = items_[index];
  // A list that draws its own items reports a removal only when the item carries data, which the
  // owner may need to free.
  if (!OwnerDraw() && item.data == 0) return;
  DELETEITEMSTRUCT removed{};
  removed.CtlType = InCombo() ? ODT_COMBOBOX : ODT_LISTBOX;
  removed.CtlID = ControlId();
  removed.itemID = static_cast<UINT>(index);
  removed.hwndItem = hwnd_;
  removed.itemData = static_cast<ULONG_PTR>(item.data);
  SendMessageW(OwnerWindow(), WM_DELETEITEM, removed.CtlID, reinterpret_cast<LPARAM>(&removed));
}

// The owner is told before the erase, while the index and the data still describe the item.
// Returns the number of items left.
LRESULT ListBox::DeleteItem(int index) {
  if (!Valid(index)) return LB_ERR;
  SendDeleteItem(index);
  items_.erase(items_.begin() + index);
  // A position on the deleted item is lost and becomes -1; later ones move down by one to stay on
  // their item.
  auto shift = [index](int& position) {
    if (position == index) {
      position = -1;
    } else if (position > index) {
      --position;
    }
  };
  shift(current_);
  shift(anchor_);
  // Unlike the selection, the caret survives deletion of its item: it stays at the same index, now
  // the next item, or steps back if the last was deleted. With three items and the caret at 2,
  // deleting 2 leaves it at 1; deleting the only item leaves -1.
  if (caret_ > index || (caret_ == index && caret_ >= Count())) --caret_;
  top_ = std::clamp(top_, 0, MaxTop());
  Changed();
  return Count();
}

// The owner hears about the items while the whole list still exists; only then are they cleared
// and the positions reset.
void ListBox::ResetContent() {
  for (int i = 0; i < Count(); ++i) SendDeleteItem(i);
  items_.clear();
  current_ = caret_ = anchor_ = -1;
  top_ = 0;
  horizontalOffset_ = 0;
  Changed();
}

// The buffer's size is not passed in, so the caller must provide room for the length from
// GetTextLength plus the terminator. Without strings the buffer receives the item's LPARAM and the
// result is its size in bytes.
LRESULT ListBox::GetText(int index, LPWSTR buffer) const {
  if (!Valid(index) || buffer == nullptr) return LB_ERR;
  if (!HasStrings()) {
    *reinterpret_cast<LPARAM*>(buffer) = items_[index].data;
    return sizeof(LPARAM);
  }
  const std::wstring& text = items_[index].text;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = L'\0';
  return static_cast<LRESULT>(text.size());
}

LRESULT ListBox::GetTextLength(int index) const {
  if (!Valid(index)) return LB_ERR;
  return HasStrings() ? static_cast<LRESULT>(items_[index].text.size()) : static_cast<LRESULT>(sizeof(LPARAM));
}

// Without strings the stored value must be equal, and exact makes no difference.
bool ListBox::Matches(const Item& item, LPARAM value, bool exact) const {
  if (!HasStrings()) return item.data == value;
  const auto* text = reinterpret_cast<LPCWSTR>(value);
  if (!exact) return StartsWithNoCase(item.text, text);
  return CompareNoCase(item.text, text) == 0;
}

// Searches the items after `start` (from the first when -1), wrapping to the start.
LRESULT ListBox::FindString(int start, LPARAM value, bool exact) const {
  if (HasStrings() && value == 0) return LB_ERR;
  const int count = Count();
  if (count == 0) return LB_ERR;
  if (start < -1 || start >= count) start = -1;
  // With 4 items and start 2 the order is 3, 0, 1, 2, so the starting item is tried last. With -1
  // it is 0, 1, 2, 3.
  for (int step = 1; step <= count; ++step) {
    const int index = (start + step) % count;
    if (Matches(items_[index], value, exact)) return index;
  }
  return LB_ERR;
}

// ---- Selection -------------------------------------------------------------------

bool ListBox::IsSelected(int index) const {
  if (!Valid(index)) return false;
  // The flags on the items are not maintained in single-selection mode, so current_ decides there.
  if (mode_ == SelectionMode::Single) return index == current_;
  return items_[index].selected;
}

int ListBox::SelectedCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& item) { return item.selected; }));
}

// Sends no LBN_SELCHANGE, as the change comes from the program. An invalid index such as -1 clears
// a single selection, yet still returns LB_ERR.
LRESULT ListBox::SetCurSel(int index) {
  if (mode_ != SelectionMode::Single) {
    if (!Valid(index)) return LB_ERR;
    SetCaret(index);
    return LB_ERR;  // multiple-selection lists only move the caret
  }
  if (!Valid(index)) {
    current_ = -1;
    InvalidateRect(hwnd_, nullptr, TRUE);
    return LB_ERR;
  }
  current_ = index;
  SetCaret(index);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return index;
}

LRESULT ListBox::SetSel(bool select, int index) {
  if (mode_ != SelectionMode::Multiple && mode_ != SelectionMode::Extended) return LB_ERR;
  // Index -1 applies to all items and leaves caret and anchor where they were. For one item, they
  // follow only when it is being selected.
  if (index == -1) {
    for (Item& item : items_) item.selected = select;
  } else if (Valid(index)) {
    items_[index].selected = select;
    if (select) {
      caret_ = index;
      anchor_ = index;
    }
  } else {
    return LB_ERR;
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
  return LB_OKAY;
}

// Writes the selected indexes in ascending order, stopping at max, and returns how many were
// written.
LRESULT ListBox::GetSelItems(int max, int* buffer) const {
  if (mode_ != SelectionMode::Multiple && mode_ != SelectionMode::Extended) return LB_ERR;
  if (buffer == nullptr || max < 0) return LB_ERR;
  int written = 0;
  for (int i = 0; i < Count() && written < max; ++i) {
    if (items_[i].selected) buffer[written++] = i;
  }
  return written;
}

// Selects or clears the items from `first` to `last` in either order; true when anything changed.
bool ListBox::SelectRange(int first, int last, bool select) {
  if (Count() == 0) return false;
  // Out-of-range ends are cut to the list: from 7 to 2 with 5 items covers 2 to 4. If the whole
  // range lies past the end, the loop runs zero times.
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, Count() - 1);
  bool changed = false;
  for (int i = first; i <= last; ++i) {
    changed |= items_[i].selected != select;
    items_[i].selected = select;
  }
  if (changed) InvalidateRect(hwnd_, nullptr, TRUE);
  return changed;
}

// Leaves only `index` selected; true when the selection changed.
bool ListBox::SelectOnly(int index) {
  if (mode_ == SelectionMode::None) return false;
  // Callers pass -1 to clear the selection: here it empties current_, and in the loop below it
  // matches no item, so every flag goes off.
  if (mode_ == SelectionMode::Single) {
    if (current_ == index) return false;
    current_ = index;
    InvalidateRect(hwnd_, nullptr, TRUE);
    return true;
  }
  bool changed = false;
  for (int i = 0; i < Count(); ++i) {
    const bool wanted = i == index;
    changed |= items_[i].selected != wanted;
    items_[i].selected = wanted;
  }
  if (changed) InvalidateRect(hwnd_, nullptr, TRUE);
  return changed;
}

// Moves only the caret, not the selection, and scrolls it into view. An invalid index is ignored.
void ListBox::SetCaret(int index) {
  if (!Valid(index)) return;
  caret_ = index;
  EnsureVisible(index);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Returns false if the list no longer exists afterwards, in which case the caller must not touch
// its members. Inside a combo nothing is sent and the result is true.
bool ListBox::NotifySelChange() {
  if (InCombo() || !Notifies()) return true;
  // Copied to a local because hwnd_ can't be read once the parent has destroyed the list.
  // Comparing the state pointer with this also catches a handle that now belongs to another list.
  const HWND hwnd = hwnd_;
  NotifyCommand(hwnd, LBN_SELCHANGE);
  return IsWindow(hwnd) && StateOf<ListBox>(hwnd) == this;
}

// ---- Geometry and scrolling ------------------------------------------------------

int ListBox::ItemHeight(int index) const {
  if (VariableHeight() && Valid(index)) return items_[index].height;
  return itemHeight_;
}

// Rows are laid out from the top item, which starts at y 0. Items above it get negative positions:
// with rows of 16 and top_ at 3, item 1 starts at -32. The width covers the horizontal extent,
// shifted left by the scroll offset.
RECT ListBox::ItemRect(int index) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  int y = 0;
  if (index >= top_) {
    for (int i = top_; i < index; ++i) y += ItemHeight(i);
  } else {
    for (int i = index; i < top_; ++i) y -= ItemHeight(i);
  }
  const int width = std::max<int>(client.right, horizontalExtent_);
  return RECT{-horizontalOffset_, y, width - horizontalOffset_, y + ItemHeight(index)};
}

// The item whose row holds client coordinate `y`, or -1 below the last item.
int ListBox::ItemAt(int y) const {
  // Above the window this gives the item just before the top one, so a drag past the upper edge
  // scrolls up a row at a time through SetCaret.
  if (y < 0) return Count() ? std::max(0, top_ - 1) : -1;
  int bottom = 0;
  for (int i = top_; i < Count(); ++i) {
    bottom += ItemHeight(i);
    if (y < bottom) return i;
  }
  return -1;
}

// The high word is 1 when the point lies outside the client area or below the last item; in the
// latter case the low word still names the last item.
LRESULT ListBox::ItemFromPoint(POINT point) const {
  if (Count() == 0) return MAKELONG(0, 1);
  RECT client{};
  GetClientRect(hwnd_, &client);
  int index = ItemAt(point.y);
  bool outside = !PtInRect(&client, point);
  if (index == -1) {
    index = Count() - 1;
    outside = true;
  }
  return MAKELONG(index, outside ? 1 : 0);
}

int ListBox::ClientHeight() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return client.bottom;
}

// Whole rows that fit from the top item down; at least one.
int ListBox::RowsPerPage() const {
  const int height = ClientHeight();
  if (!VariableHeight()) return std::max(1, height / std::max(1, itemHeight_));
  int rows = 0;
  int used = 0;
  for (int i = top_; i < Count(); ++i) {
    used += ItemHeight(i);
    if (used > height) break;
    ++rows;
  }
  return std::max(1, rows);
}

// The highest top index that still fills the window from the last item up.
int ListBox::MaxTop() const {
  if (Count() == 0) return 0;
  // 20 items at 6 rows per page give 14, so items 14 to 19 fill the last page.
  if (!VariableHeight()) return std::max(0, Count() - RowsPerPage());
  int used = 0;
  for (int i = Count() - 1; i >= 0; --i) {
    used += ItemHeight(i);
    // Item i no longer fits, so the page starts at the next one: five rows of 40 in a height of
    // 100 overflow at item 2 and give 3. The minimum matters when the last item alone is taller
    // than the window.
    if (used > ClientHeight()) return std::min(Count() - 1, i + 1);
  }
  return 0;
}

// Any index may be passed: it is limited to 0 through MaxTop, which lets scrolling code simply add
// and subtract.
void ListBox::SetTop(int index) {
  const int top = std::clamp(index, 0, MaxTop());
  if (top == top_) return;
  top_ = top;
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void ListBox::EnsureVisible(int index) {
  if (!Valid(index)) return;
  if (index < top_) {
    SetTop(index);
    return;
  }
  // Scrolls down no further than needed for the item's bottom edge to fit. With rows of 16, a
  // height of 64 and top_ 0, item 5 ends at 96, then 80, then 64, so the new top is 2. The search
  // stops at the item itself, so one taller than the window shows from its upper edge.
  int top = top_;
  auto bottomOf = [&](int first) {
    int y = 0;
    for (int i = first; i <= index; ++i) y += ItemHeight(i);
    return y;
  };
  while (top < index && bottomOf(top) > ClientHeight()) ++top;
  SetTop(top);
}

void ListBox::UpdateScrollBars() {
  // While redrawing is off the bars are left alone; WM_SETREDRAW calls Changed to catch up when it
  // is switched on again.
  if (!redraw_) return;
  // The bars hide themselves (and drop their style bits) while everything fits.
  const DWORD style = style_;
  const UINT disableNoScroll = (style_ & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
  if (style & WS_VSCROLL) {
    // The range ends at the last index, not the count: 20 items with a page of 6 give 0 to 19, and
    // the thumb then stops at 19 - 5 = 14, the same limit MaxTop computes.
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS | disableNoScroll, 0, std::max(0, Count() - 1),
                    static_cast<UINT>(RowsPerPage()), top_, 0};
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
  }
  if (style & WS_HSCROLL) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS | disableNoScroll, 0,
                    std::max(0, horizontalExtent_ - 1), static_cast<UINT>(client.right), horizontalOffset_, 0};
    SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
  }
}

void ListBox::Scroll(int bar, int code, int trackPos) {
  if (bar == SB_VERT) {
    const int page = RowsPerPage();
    int top = top_;
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      // A page moves one row less than fits, so one row stays in view as a reference, but it moves
      // at least one row.
      case SB_PAGEUP: top -= std::max(1, page - 1); break;
      case SB_PAGEDOWN: top += std::max(1, page - 1); break;
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = MaxTop(); break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: top = trackPos; break;
      default: return;
    }
    SetTop(top);
    return;
  }
  RECT client{};
  GetClientRect(hwnd_, &client);
  // Scrolling stops when the right end of the extent reaches the window's edge: an extent of 300
  // in a width of 200 allows offsets up to 100.
  const int maxOffset = std::max<int>(0, horizontalExtent_ - client.right);
  int offset = horizontalOffset_;
  switch (code) {
    case SB_LINELEFT: offset -= 8; break;
    case SB_LINERIGHT: offset += 8; break;
    case SB_PAGELEFT: offset -= client.right; break;
    case SB_PAGERIGHT: offset += client.right; break;
    case SB_LEFT: offset = 0; break;
    case SB_RIGHT: offset = maxOffset; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: offset = trackPos; break;
    default: return;
  }
  horizontalOffset_ = std::clamp(offset, 0, maxOffset);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Without LBS_NOINTEGRALHEIGHT the window shows only whole rows.
void ListBox::KeepIntegralHeight() {
  if (resizing_ || InCombo() || (style_ & LBS_NOINTEGRALHEIGHT) || VariableHeight()) return;
  // A client height of 100 with rows of 16 leaves 4 over, so the window shrinks by 4 to show six
  // whole rows. A list no taller than one row is left as it is.
  const int extra = ClientHeight() % std::max(1, itemHeight_);
  if (extra == 0 || ClientHeight() <= itemHeight_) return;
  RECT window{};
  GetWindowRect(hwnd_, &window);
  // SetWindowPos sends WM_SIZE, which calls this method again; the flag stops that inner call.
  resizing_ = true;
  SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - extra,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  resizing_ = false;
}

void ListBox::Changed() {
  UpdateScrollBars();
  if (redraw_) InvalidateRect(hwnd_, nullptr, TRUE);
}

// ---- Input ---------------------------------------------------------------------------

// False when the parent destroyed the list while told of the change.
bool ListBox::SelectForClick(int index, WPARAM keys) {
  // The index must be valid. Selection and caret are finished before the parent is told, so it
  // sees the final state when it queries the list.
  bool changed = false;
  switch (mode_) {
    case SelectionMode::None: break;
    case SelectionMode::Single: changed = SelectOnly(index); break;
    case SelectionMode::Multiple:
      items_[index].selected = !items_[index].selected;
      anchor_ = index;
      changed = true;
      break;
    case SelectionMode::Extended:
      // Shift selects from the anchor to the clicked item and leaves the anchor in place: with the
      // anchor at 2, a click on 5 selects 2 to 5 and a following click on 0 selects 0 to 2. Adding
      // Control keeps what was selected elsewhere.
      if ((keys & MK_SHIFT) && Valid(anchor_)) {
        if (!(keys & MK_CONTROL)) changed = SelectOnly(-1);
        changed |= SelectRange(anchor_, index, true);
      } else if (keys & MK_CONTROL) {
        items_[index].selected = !items_[index].selected;
        anchor_ = index;
        changed = true;
      } else {
        changed = SelectOnly(index);
        anchor_ = index;
      }
      break;
  }
  SetCaret(index);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return !changed || NotifySelChange();
}

void ListBox::OnButtonDown(POINT point, WPARAM keys, bool doubleClick) {
  // A dropped list receives presses from outside its area too. Its own scroll bar gets the first
  // chance; other outside presses are reported to the combo with their screen position.
  if (InCombo()) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!PtInRect(&client, point)) {
      POINT screen = point;
      ClientToScreen(hwnd_, &screen);
      if (TrackOwnScrollBar(screen)) return;
      SendMessageW(combo_, ComboListMessage(), static_cast<WPARAM>(ComboListEvent::ClickedOutside),
                   MAKELPARAM(screen.x, screen.y));
      return;
    }
    TrackComboItem(point);
    if (doubleClick) {
      SendMessageW(combo_, ComboListMessage(), static_cast<WPARAM>(ComboListEvent::DoubleClicked), 0);
    }
    return;
  }
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  const int index = ItemAt(point.y);
  if (!Valid(index)) return;
  // False means the list is gone, so neither the members nor the window may be used from here on.
  if (!SelectForClick(index, keys)) return;
  if (doubleClick) {
    if (Notifies()) NotifyCommand(hwnd_, LBN_DBLCLK);
    return;
  }
  // From here until the button goes up, OnMouseMove extends the selection, and the capture keeps
  // the moves coming when the pointer leaves the window.
  tracking_ = true;
  SetCapture(hwnd_);
}

// A dropped list follows the mouse; a simple combo's list follows only a held button.
void ListBox::TrackComboItem(POINT point) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int index = ItemAt(point.y);
  // The highlight moves without a notification; the combo hears of the choice only when the button
  // is released over the list.
  if (PtInRect(&client, point) && Valid(index) && index != current_) {
    current_ = index;
    caret_ = index;
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

// A dropped list holds the capture, so presses on its own scroll bar arrive
// as client messages: they are handed to the scroll bar, and the capture is
// taken back while the list stays dropped.
bool ListBox::TrackOwnScrollBar(POINT screen) {
  const LRESULT hit = SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  if (hit != HTVSCROLL && hit != HTHSCROLL) return false;
  // The default handling runs its own loop until the button is released, and the windows may be
  // destroyed meanwhile. The local copies make the checks possible without reading members.
  const HWND hwnd = hwnd_;
  const HWND combo = combo_;
  DefWindowProcW(hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
  if (!IsWindow(hwnd) || !IsWindow(combo)) return true;
  if (SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) && GetCapture() != hwnd) SetCapture(hwnd);
  return true;
}

void ListBox::OnMouseMove(POINT point, WPARAM keys) {
  if (InCombo()) {
    // A dropped list is a popup window, while the list of a simple combo is a child window.
    const bool dropped = (GetWindowLongW(hwnd_, GWL_STYLE) & WS_POPUP) != 0;
    if (dropped || (keys & MK_LBUTTON)) TrackComboItem(point);
    return;
  }
  if (!tracking_ || Count() == 0) return;
  int index = ItemAt(point.y);
  // Below the last item the drag continues with the last one.
  if (index == -1) index = Count() - 1;
  if (mode_ == SelectionMode::Single) {
    const bool changed = SelectOnly(index);
    SetCaret(index);
    if (changed) NotifySelChange();
  } else if (mode_ == SelectionMode::Extended && Valid(anchor_) && index != caret_) {
    // The range is rebuilt from the anchor on each new item, so it can shrink as well: from anchor
    // 2 to 5 and back to 4, item 5 is deselected.
    bool changed = SelectOnly(-1);
    changed |= SelectRange(anchor_, index, true);
    SetCaret(index);
    if (changed) NotifySelChange();
  }
}

void ListBox::OnButtonUp(POINT point) {
  if (InCombo()) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    // A release outside the list does not count as a choice.
    if (PtInRect(&client, point)) {
      SendMessageW(combo_, ComboListMessage(), static_cast<WPARAM>(ComboListEvent::ItemChosen), 0);
    }
    return;
  }
  if (!tracking_) return;
  tracking_ = false;
  if (GetCapture() == hwnd_) ReleaseCapture();
}

void ListBox::MoveCaretTo(int index, bool shift, bool control) {
  if (Count() == 0) return;
  // Callers may overshoot: Page Up from item 2 yields a negative target and lands on 0.
  index = std::clamp(index, 0, Count() - 1);
  bool changed = false;
  switch (mode_) {
    case SelectionMode::None:
    // In multiple-selection mode the keys move only the caret, and Space toggles the item under
    // it.
    case SelectionMode::Multiple: break;
    case SelectionMode::Single: changed = SelectOnly(index); break;
    case SelectionMode::Extended:
      if (shift && Valid(anchor_)) {
        if (!control) changed = SelectOnly(-1);
        changed |= SelectRange(anchor_, index, true);
      } else if (!control) {
        changed = SelectOnly(index);
        anchor_ = index;
      }
      break;
  }
  SetCaret(index);
  if (changed) NotifySelChange();
}

void ListBox::OnKeyDown(UINT vk) {
  const int page = RowsPerPage();
  const int from = caret_;
  int target;
  switch (vk) {
    case VK_UP:
    // A caret of -1 means no item has it yet, and the first arrow key then goes to the first item.
    case VK_LEFT: target = from < 0 ? 0 : from - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = from < 0 ? 0 : from + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = Count() - 1; break;
    case VK_PRIOR: target = from - std::max(1, page - 1); break;
    case VK_NEXT: target = std::max(from, 0) + std::max(1, page - 1); break;
    case VK_SPACE:
      if (Valid(caret_) && (mode_ == SelectionMode::Multiple ||
                            (mode_ == SelectionMode::Extended && KeyDown(VK_CONTROL)))) {
        items_[caret_].selected = !items_[caret_].selected;
        anchor_ = caret_;
        InvalidateRect(hwnd_, nullptr, TRUE);
        // Comes last, because the list may not survive it.
        NotifySelChange();
      }
      return;
    default: return;
  }
  MoveCaretTo(target, KeyDown(VK_SHIFT), KeyDown(VK_CONTROL));
}

// Type-ahead: the next item after the caret that starts with the letter, wrapping.
void ListBox::OnChar(wchar_t character) {
  // Control characters such as Enter and Escape also arrive as characters and must not start a
  // search.
  if (!HasStrings() || character < L' ') return;
  const wchar_t prefix[2] = {character, L'\0'};
  // The search begins after the caret, so repeating a letter steps through the items that start
  // with it.
  const LRESULT found = FindString(caret_, reinterpret_cast<LPARAM>(prefix), false);
  if (found != LB_ERR) MoveCaretTo(static_cast<int>(found), false, false);
}

// ---- Painting ---------------------------------------------------------------------------

HBRUSH ListBox::ColorBrush(HDC dc) const {
  HWND owner = OwnerWindow();
  LRESULT brush = 0;
  if (owner) {
    brush = SendMessageW(owner, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_));
  }
  if (brush) return reinterpret_cast<HBRUSH>(brush);
  return reinterpret_cast<HBRUSH>(DefWindowProcW(owner ? owner : hwnd_, WM_CTLCOLORLISTBOX,
                                                 reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_)));
}

void ListBox::DrawItem(HDC dc, int index, const RECT& rect, HBRUSH background) {
  const bool selected = IsSelected(index);
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  // The owner paints the whole row, including selection and focus, so none of the drawing below
  // applies.
  if (OwnerDraw()) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = InCombo() ? ODT_COMBOBOX : ODT_LISTBOX;
    draw.CtlID = ControlId();
    draw.itemID = static_cast<UINT>(index);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (selected ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED) |
                     (focused_ && index == caret_ ? ODS_FOCUS : 0);
    draw.hwndItem = InCombo() ? combo_ : hwnd_;
    draw.hDC = dc;
    draw.rcItem = rect;
    draw.itemData = static_cast<ULONG_PTR>(items_[index].data);
    SendMessageW(OwnerWindow(), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    return;
  }
  // Restored after the text, since the next row relies on the colour chosen in ColorBrush.
  const COLORREF oldText = GetTextColor(dc);
  if (selected) {
    FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    FillRect(dc, &rect, background);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  RECT textRect = rect;
  textRect.left += kTextMargin;
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((style_ & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, items_[index].text.c_str(), static_cast<int>(items_[index].text.size()), &textRect, format);
  SetTextColor(dc, oldText);
  if (focused_ && index == caret_ && !InCombo()) DrawFocusRect(dc, &rect);
}

void ListBox::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  HGDIOBJ oldFont = SelectObject(dc, Font());
  HBRUSH background = ColorBrush(dc);
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, background);
  int y = 0;
  // Stops at the first row that starts below the window, so a partly visible last row is still
  // drawn.
  for (int i = top_; i < Count() && y < client.bottom; ++i) {
    const RECT rect = ItemRect(i);
    DrawItem(dc, i, rect, background);
    y = rect.bottom;
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd_, &paint);
}

// ---- Messages -------------------------------------------------------------------------------

LRESULT ListBox::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Many list messages carry an item index in wParam; those that use it otherwise read wParam or
  // lParam directly.
  const int index = static_cast<int>(wParam);
  switch (message) {
    case WM_CREATE:
      // With fixed owner-drawn rows the owner is asked once for a height that serves all items;
      // variable rows are measured on insertion.
      if (style_ & LBS_OWNERDRAWFIXED) itemHeight_ = MeasureItem(0, 0);
      UpdateScrollBars();
      return 0;
    case WM_DESTROY:
      // Items still present are reported now, so the owner can release the data attached to them.
      for (int i = 0; i < Count(); ++i) SendDeleteItem(i);
      items_.clear();
      return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      KeepIntegralHeight();
      // A taller window lowers the highest top index, so the old top could leave empty space below
      // the last item.
      top_ = std::clamp(top_, 0, MaxTop());
      UpdateScrollBars();
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      // Owner-drawn rows keep the height their owner gave.
      if (!OwnerDraw()) itemHeight_ = FontHeight();
      UpdateScrollBars();
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_STYLECHANGED:
      // Owner drawing and strings may be switched on by a program that takes the list over.
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
        constexpr DWORD kDrawingStyles = LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS;
        const DWORD requested = reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew & kDrawingStyles;
        // Only these bits are taken over; the selection mode and the other styles stay as they
        // were at creation.
        style_ = (style_ & ~kDrawingStyles) | requested;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SETREDRAW:
      redraw_ = wParam != 0;
      // Catches up on the scroll bars and painting skipped while redrawing was off.
      if (redraw_) Changed();
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      // Clicking the list must not take the activation away from the window that holds the combo.
      if (InCombo()) return MA_NOACTIVATE;
      break;
    case WM_SETFOCUS:
      focused_ = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (!InCombo()) NotifyCommand(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (!InCombo()) NotifyCommand(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: OnButtonDown(PointFrom(lParam), wParam, false); return 0;
    case WM_LBUTTONDBLCLK: OnButtonDown(PointFrom(lParam), wParam, true); return 0;
    case WM_MOUSEMOVE: OnMouseMove(PointFrom(lParam), wParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(PointFrom(lParam)); return 0;
    // Another window took the capture, so the button-up may never arrive and the drag ends here.
    case WM_CAPTURECHANGED: tracking_ = false; return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: OnChar(static_cast<wchar_t>(wParam)); return 0;
    case WM_VSCROLL: Scroll(SB_VERT, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
    case WM_HSCROLL: Scroll(SB_HORZ, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
    case WM_MOUSEWHEEL: {
      // One notch of 120 gives 3 rows, and half a notch gives 1 after rounding down. Turning the
      // wheel away from the user is positive and moves the top up.
      const int lines = GET_WHEEL_DELTA_WPARAM(wParam) * kWheelLines / WHEEL_DELTA;
      SetTop(top_ - lines);
      return 0;
    }

    // Only adding respects LBS_SORT; LB_INSERTSTRING puts the item where asked even in a sorted
    // list.
    case LB_ADDSTRING: return InsertItem(-1, lParam, (style_ & LBS_SORT) != 0);
    case LB_INSERTSTRING: return InsertItem(index, lParam, false);
    case LB_DELETESTRING: return DeleteItem(index);
    case LB_RESETCONTENT: ResetContent(); return 0;
    case LB_GETCOUNT: return Count();
    case LB_GETTEXT: return GetText(index, reinterpret_cast<LPWSTR>(lParam));
    case LB_GETTEXTLEN: return GetTextLength(index);
    case LB_GETCURSEL:
      if (mode_ == SelectionMode::Single) return current_;
      // In the other modes there is no single current item, so the caret is reported.
      return Valid(caret_) ? caret_ : LB_ERR;
    case LB_SETCURSEL: return SetCurSel(index);
    case LB_GETSEL: return Valid(index) ? (IsSelected(index) ? 1 : 0) : LB_ERR;
    case LB_SETSEL: return SetSel(wParam != 0, static_cast<int>(lParam));
    case LB_GETSELCOUNT:
      if (mode_ != SelectionMode::Multiple && mode_ != SelectionMode::Extended) return LB_ERR;
      return SelectedCount();
    case LB_GETSELITEMS: return GetSelItems(index, reinterpret_cast<int*>(lParam));
    case LB_SELITEMRANGE:
      if (mode_ != SelectionMode::Multiple && mode_ != SelectionMode::Extended) return LB_ERR;
      SelectRange(LOWORD(lParam), HIWORD(lParam), wParam != 0);
      return LB_OKAY;
    case LB_SELITEMRANGEEX: {
      if (mode_ != SelectionMode::Multiple && mode_ != SelectionMode::Extended) return LB_ERR;
      const int last = static_cast<int>(lParam);
      // The order of the ends chooses the action: 2 to 5 selects these items, 5 to 2 clears them.
      SelectRange(index, last, index <= last);
      return LB_OKAY;
    }
    case LB_FINDSTRING: return FindString(index, lParam, false);
    case LB_FINDSTRINGEXACT: return FindString(index, lParam, true);
    case LB_SELECTSTRING: {
      if (mode_ != SelectionMode::Single) return LB_ERR;
      const LRESULT found = FindString(index, lParam, false);
      if (found != LB_ERR) SetCurSel(static_cast<int>(found));
      return found;
    }
    case LB_GETITEMDATA: return Valid(index) ? items_[index].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(index)) return LB_ERR;
      items_[index].data = lParam;
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return VariableHeight() ? (Valid(index) ? ItemHeight(index) : LB_ERR) : itemHeight_;
    case LB_SETITEMHEIGHT: {
      const int height = static_cast<int>(LOWORD(lParam));
      if (height <= 0 || height > 255) return LB_ERR;
      if (VariableHeight()) {
        if (!Valid(index)) return LB_ERR;
        items_[index].height = height;
      } else {
        itemHeight_ = height;
      }
      // Lower rows fit more items on a page, which can put the old top beyond the new limit.
      top_ = std::clamp(top_, 0, MaxTop());
      Changed();
      return LB_OKAY;
    }
    case LB_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !Valid(index)) return LB_ERR;
      *rect = ItemRect(index);
      return LB_OKAY;
    }
    case LB_GETTOPINDEX: return top_;
    case LB_SETTOPINDEX:
      // Index 0 is accepted for an empty list too, so a program can reset the top without checking
      // the count.
      if (!Valid(index) && !(index == 0 && Count() == 0)) return LB_ERR;
      SetTop(index);
      return LB_OKAY;
    case LB_ITEMFROMPOINT: return ItemFromPoint(PointFrom(lParam));
    case LB_GETCARETINDEX: return caret_;
    case LB_SETCARETINDEX:
      if (!Valid(index)) return LB_ERR;
      SetCaret(index);
      return LB_OKAY;
    case LB_GETANCHORINDEX: return anchor_;
    case LB_SETANCHORINDEX:
      if (!Valid(index)) return LB_ERR;
      anchor_ = index;
      return LB_OKAY;
    case LB_GETHORIZONTALEXTENT: return horizontalExtent_;
    case LB_SETHORIZONTALEXTENT:
      horizontalExtent_ = std::max(0, index);
      // The old offset might exceed what the new extent allows, so the view returns to the left
      // edge.
      horizontalOffset_ = 0;
      Changed();
      return 0;
    case LB_INITSTORAGE:
      try {
        // wParam is the number of items to come, on top of those already present. Reserving avoids
        // repeated reallocation and leaves the count unchanged.
        items_.reserve(items_.size() + wParam);
      } catch (const std::bad_alloc&) {
        return LB_ERRSPACE;
      }
      return static_cast<LRESULT>(items_.capacity());
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qc
