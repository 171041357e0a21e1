/*
 * Runs a list window that shows its items as rows under a child header control. Handle turns
 * window messages into calls on the item, column, geometry, input and painting methods, which
 * share items_, top_ (the first row on show) and scrollX_ (the pixels scrolled sideways). The
 * header holds column widths, titles and order and is asked by message, while columns_ keeps
 * format, sub-item and image under the same column index. Notices to the parent are synchronous
 * and it may change the list while handling one, so row indexes are tested with Valid again after
 * many of them. For owner-data lists items_ holds row state, and text and images are requested
 * from the parent.
 */
#include "listview/ListView.h"

#include "qc/ControlFont.h"

#include <algorithm>
#include <cwctype>
#include <numeric>

#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

// CS_DBLCLKS makes Windows send WM_LBUTTONDBLCLK. Without it a fast second press would arrive as
// another WM_LBUTTONDOWN, and OnButtonDown would not send NM_DBLCLK or LVN_ITEMACTIVATE for it.
const ControlClass kListViewRegistration{WC_LISTVIEWW, StatefulProc<ListView>, CS_DBLCLKS};

constexpr int kLabelMargin = 2;    // between the icons and the item's label text
constexpr int kSubItemMargin = 6;  // either side of a sub-item's text
constexpr int kCheckBoxSize = 13;
// Room for a check box when no state image list is set. The 13-pixel box is centred in these 16
// pixels: 3 are spare, and integer halving leaves 1 on the left and 2 on the right.
constexpr int kStateIconWidth = 16;
constexpr int kHeaderTextMargin = 6;
// Counted in characters with the terminator, so text from the parent and header titles measured by
// AutoWidth are cut to 259 characters.
constexpr int kDisplayTextMax = 260;
constexpr int kWheelLines = 3;

// The casts to short keep the sign. While the mouse is captured a point may lie left of or above
// the window: a low word of 0xFFFF must become -1, not 65535.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative. It gives the key's state as of the message being handled, not of this instant.
bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// Compares character by character up to the prefix's terminator. An empty prefix matches any text,
// and a text shorter than the prefix does not match. The prefix must not be null.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size() || std::towlower(text[i]) != std::towlower(prefix[i])) return false;
  }
  return true;
}

// Capacity includes the terminator: "Report" into a buffer of 5 gives "Repo" and a closing zero.
// Capacities of zero or less must be turned away first, since capacity - 1 would otherwise become
// a huge size_t.
void CopyText(const std::wstring& text, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  const size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.c_str(), length, buffer);
  buffer[length] = L'\0';
}

}  // namespace

ListView::ListView(HWND hwnd, const CREATESTRUCTW*)
    : hwnd_(hwnd),
      backColor_(GetSysColor(COLOR_WINDOW)),
      textColor_(GetSysColor(COLOR_WINDOWTEXT)),
      textBackColor_(GetSysColor(COLOR_WINDOW)) {}

// Read from the window on each call instead of being cached, so a style changed with SetWindowLong
// counts from the next use on.
DWORD ListView::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }

// ---- Items ---------------------------------------------------------------------------

bool ListView::KnownSubItem(int subItem) const {
  // The label exists even in a list without columns, so items can be filled before the first
  // column is added.
  if (subItem == 0) return true;
  return std::any_of(columns_.begin(), columns_.end(), [subItem](const Column& c) { return c.subItem == subItem; });
}

// Returns a pointer into the item's own vector, good only until that vector or items_ changes, so
// don't hold it across a notice to the parent. With create, the gap is filled with empty cells: an
// item with 1 cell asked for sub-item 3 grows to 4. Without it a missing cell gives null.
ListView::Cell* ListView::CellOf(int item, int subItem, bool create) {
  if (!Valid(item) || subItem < 0) return nullptr;
  std::vector<Cell>& cells = items_[item].cells;
  if (subItem >= static_cast<int>(cells.size())) {
    if (!create) return nullptr;
    cells.resize(subItem + 1);
  }
  return &cells[subItem];
}

// Asks the parent for text, image or both, as mask says, and writes only the outputs whose bit is
// set. The request starts with an empty buffer and I_IMAGENONE, so a parent that does not answer
// leaves a blank cell without an image.
bool ListView::AskDisplayInfo(int item, int subItem, UINT mask, std::wstring* text, int* image) {
  wchar_t buffer[kDisplayTextMax] = {};
  NMLVDISPINFOW info{};
  info.item.mask = mask;
  info.item.iItem = item;
  info.item.iSubItem = subItem;
  info.item.pszText = buffer;
  info.item.cchTextMax = kDisplayTextMax;
  info.item.iImage = I_IMAGENONE;
  if (Valid(item)) info.item.lParam = items_[item].lParam;
  NotifyParent(hwnd_, &info.hdr, LVN_GETDISPINFOW);
  if (text && (mask & LVIF_TEXT)) {
    // The parent may point at its own buffer instead of filling ours.
    if (info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACKW) {
      // The length is bounded because the pointer may now be the parent's own string, which can be
      // longer than our buffer: at most 259 characters are taken.
      text->assign(info.item.pszText, wcsnlen(info.item.pszText, kDisplayTextMax - 1));
    } else {
      text->clear();
    }
  }
  if (image && (mask & LVIF_IMAGE)) *image = info.item.iImage;
  return true;
}

// May send LVN_GETDISPINFOW, so the parent's code can run inside this call. An owner-data row asks
// even though it has no stored cell; in other lists a cell that was not set gives empty text.
std::wstring ListView::CellText(int item, int subItem) {
  std::wstring text;
  if (!Valid(item)) return text;
  const Cell* cell = CellOf(item, subItem, false);
  if (OwnerData() || (cell && cell->textCallback)) {
    AskDisplayInfo(item, subItem, LVIF_TEXT, &text, nullptr);
  } else if (cell) {
    text = cell->text;
  }
  return text;
}

// I_IMAGECALLBACK (-1) and I_IMAGENONE (-2) are both negative, so painting code tests for image >=
// 0 before drawing. The callback value is replaced here by the parent's answer.
int ListView::CellImage(int item, int subItem) {
  if (!Valid(item)) return I_IMAGENONE;
  const Cell* cell = CellOf(item, subItem, false);
  int image = cell ? cell->image : I_IMAGENONE;
  if (OwnerData() || image == I_IMAGECALLBACK) AskDisplayInfo(item, subItem, LVIF_IMAGE, nullptr, &image);
  return image;
}

// Returns the new row's index, or -1 when refused. An index past the end appends: asking for 100
// in a list of 3 gives 3. Owner-data lists refuse, as their rows come from SetItemCount.
int ListView::InsertItem(const LVITEMW* request) {
  if (!request || request->iSubItem != 0 || request->iItem < 0 || OwnerData()) return -1;
  const int index = std::min(request->iItem, Count());
  Item item;
  Cell label;
  if (request->mask & LVIF_TEXT) {
    label.textCallback = request->pszText == LPSTR_TEXTCALLBACKW;
    if (!label.textCallback && request->pszText) label.text = request->pszText;
  }
  if (request->mask & LVIF_IMAGE) label.image = request->iImage;
  item.cells.push_back(label);
  if (request->mask & LVIF_PARAM) item.lParam = request->lParam;
  if (request->mask & LVIF_INDENT) item.indent = std::max(0, request->iIndent);
  UINT state = (request->mask & LVIF_STATE) ? (request->state & request->stateMask) : 0;
  // State image 1 is the empty check box and 2 the ticked one. A row inserted with no state image
  // starts out unticked, so it has a box to draw.
  if (HasCheckBoxes() && !(state & LVIS_STATEIMAGEMASK)) state |= INDEXTOSTATEIMAGEMASK(1);
  // Focus and selection are held back here and applied by ChangeState once the row exists. That
  // way the parent is asked, and the focus (or the selection in a single-selection list) is taken
  // from the row that had it.
  item.state = state & ~(LVIS_FOCUSED | LVIS_SELECTED);
  items_.insert(items_.begin() + index, item);
  // Keeps the mark on the same item: with the mark on row 4, an insert at row 2 moves it to 5.
  if (selectionMark_ >= index) ++selectionMark_;
  NMLISTVIEW notify{};
  notify.iItem = index;
  notify.lParam = item.lParam;
  NotifyParent(hwnd_, &notify.hdr, LVN_INSERTITEM);
  // The parent may have removed the row while handling LVN_INSERTITEM, so the index is tested
  // again before it is used.
  if (Valid(index) && (state & (LVIS_FOCUSED | LVIS_SELECTED))) {
    ChangeState(index, state, LVIS_FOCUSED | LVIS_SELECTED);
  }
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
  return index;
}

// The parent is told while the item is still in place, so it can read the row and release what
// lParam refers to. Owner-data lists only lose their state entry and send no notice.
BOOL ListView::DeleteItem(int item) {
  if (!Valid(item)) return FALSE;
  if (!OwnerData()) {
    NMLISTVIEW notify{};
    notify.iItem = item;
    notify.lParam = items_[item].lParam;
    NotifyParent(hwnd_, &notify.hdr, LVN_DELETEITEM);
    // Handling the notice may have shortened the list, and erasing at an index past the end would
    // be undefined.
    if (!Valid(item)) return FALSE;
  }
  items_.erase(items_.begin() + item);
  // The equal case comes first: it sets -1, which the next test then leaves alone. A mark behind
  // the deleted row moves up with its item, so 5 becomes 4 when row 3 goes.
  if (selectionMark_ == item) selectionMark_ = -1;
  if (selectionMark_ > item) --selectionMark_;
  if (pressItem_ == item) pressItem_ = -1;
  if (pressItem_ > item) --pressItem_;
  // Scrolling to the present place only clamps it again. With 10 rows, 4 to a page and top_ at 6,
  // one deletion leaves 9 rows, so the top row becomes 5.
  ScrollTo(top_, scrollX_);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

// LVN_DELETEALLITEMS goes out first with item -1. An answer of zero asks for one LVN_DELETEITEM
// per row, sent from last to first; any other answer skips them. The rows are cleared only after
// the notices, so the parent can still read them.
BOOL ListView::DeleteAllItems() {
  if (!OwnerData() && !items_.empty()) {
    NMLISTVIEW all{};
    all.iItem = -1;
    const bool perItem = NotifyParent(hwnd_, &all.hdr, LVN_DELETEALLITEMS) == 0;
    for (int i = Count() - 1; perItem && i >= 0; --i) {
      // A handler may delete rows during the loop, so an index that no longer exists is passed
      // over.
      if (!Valid(i)) continue;
      NMLISTVIEW notify{};
      notify.iItem = i;
      notify.lParam = items_[i].lParam;
      NotifyParent(hwnd_, &notify.hdr, LVN_DELETEITEM);
    }
  }
  items_.clear();
  selectionMark_ = -1;
  pressItem_ = -1;
  top_ = 0;
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

// Fills only the fields named in the request's mask. Text goes into the caller's buffer, cut to
// cchTextMax, and may first be fetched from the parent.
BOOL ListView::GetItem(LVITEMW* request) {
  if (!request || !Valid(request->iItem) || request->iSubItem < 0) return FALSE;
  const int item = request->iItem;
  const int subItem = request->iSubItem;
  if (request->mask & LVIF_TEXT) CopyText(CellText(item, subItem), request->pszText, request->cchTextMax);
  if (request->mask & LVIF_IMAGE) request->iImage = CellImage(item, subItem);
  if (request->mask & LVIF_PARAM) request->lParam = items_[item].lParam;
  // Only the bits in stateMask come back, so a caller that leaves stateMask at zero reads a state
  // of zero.
  if (request->mask & LVIF_STATE) request->state = items_[item].state & request->stateMask;
  if (request->mask & LVIF_INDENT) request->iIndent = items_[item].indent;
  return TRUE;
}

// Text, image, lParam and indent of sub-item 0 are offered to the parent with LVN_ITEMCHANGING,
// and a refusal ends the call before anything is stored. Other sub-items are stored without
// notices. State bits take their own way through ChangeState, which sends its own pair of notices.
BOOL ListView::SetItem(const LVITEMW* request) {
  if (!request || !Valid(request->iItem) || !KnownSubItem(request->iSubItem)) return FALSE;
  const int item = request->iItem;
  const UINT plain = request->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
  if (request->iSubItem == 0 && plain && !OwnerData()) {
    const UINT state = items_[item].state;
    if (!NotifyItemChange(LVN_ITEMCHANGING, item, state, state, plain)) return FALSE;
    if (!Valid(item)) return FALSE;
  }
  if (!OwnerData()) {
    // Looked up only after LVN_ITEMCHANGING has been answered, because the parent may have altered
    // the row's cells and left an earlier pointer dangling.
    Cell* cell = CellOf(item, request->iSubItem, true);
    if (request->mask & LVIF_TEXT) {
      cell->textCallback = request->pszText == LPSTR_TEXTCALLBACKW;
      // Null text clears the cell. The callback marker is kept as a flag and must not be read as a
      // string, since it is not a real pointer.
      cell->text = (!cell->textCallback && request->pszText) ? request->pszText : L"";
    }
    if (request->mask & LVIF_IMAGE) cell->image = request->iImage;
    if (request->iSubItem == 0) {
      if (request->mask & LVIF_PARAM) items_[item].lParam = request->lParam;
      if (request->mask & LVIF_INDENT) items_[item].indent = std::max(0, request->iIndent);
    }
  }
  if (request->iSubItem == 0 && plain && !OwnerData()) {
    const UINT state = items_[item].state;
    NotifyItemChange(LVN_ITEMCHANGED, item, state, state, plain);
  }
  // LVN_ITEMCHANGED has just run the parent's code, so the row may be gone by now.
  if ((request->mask & LVIF_STATE) && request->iSubItem == 0 && Valid(item)) {
    ChangeState(item, request->state, request->stateMask);
  }
  InvalidateItem(item);
  return TRUE;
}

// Returns the number of characters copied without the terminator, so at most cchTextMax - 1. The
// row comes from the argument; iItem in the request is not read.
int ListView::GetItemText(int item, LVITEMW* request) {
  if (!request || !Valid(item) || !request->pszText || request->cchTextMax <= 0) return 0;
  CopyText(CellText(item, request->iSubItem), request->pszText, request->cchTextMax);
  return static_cast<int>(wcslen(request->pszText));
}

// Builds a fresh request that names only the text, so fields the caller left unset can't be taken
// for changes. SetItem then does the checks, the callback marker and the notices.
BOOL ListView::SetItemText(int item, const LVITEMW* request) {
  if (!request || OwnerData()) return FALSE;
  LVITEMW change{};
  change.mask = LVIF_TEXT;
  change.iItem = item;
  change.iSubItem = request->iSubItem;
  change.pszText = request->pszText;
  return SetItem(&change);
}

BOOL ListView::SetItemStateMessage(int item, const LVITEMW* request) {
  if (!request) return FALSE;
  // Index -1 means all rows. Each is changed by itself, so the parent may refuse some and accept
  // others. Count() is read on each turn because a handler can delete rows meanwhile.
  if (item == -1) {
    for (int i = 0; i < Count(); ++i) ChangeState(i, request->state, request->stateMask);
    return TRUE;
  }
  if (!Valid(item)) return FALSE;
  ChangeState(item, request->state, request->stateMask);
  return TRUE;
}

// True means the parent answered zero, which allows the change when the code is LVN_ITEMCHANGING.
// For LVN_ITEMCHANGED the change is already made and callers ignore the result.
bool ListView::NotifyItemChange(UINT code, int item, UINT oldState, UINT newState, UINT changed) {
  NMLISTVIEW notify{};
  notify.iItem = item;
  notify.uOldState = oldState;
  notify.uNewState = newState;
  notify.uChanged = changed;
  notify.lParam = Valid(item) ? items_[item].lParam : 0;
  return NotifyParent(hwnd_, &notify.hdr, code) == 0;
}

// Changes the item's state bits under `mask`, asking the parent first; false
// when the parent refused or nothing could change.
bool ListView::ChangeState(int item, UINT state, UINT mask) {
  if (!Valid(item)) return false;
  const UINT old = items_[item].state;
  // Bits outside mask stay as they are. With LVIS_FOCUSED (1) set, a request with state 2 and mask
  // 2 (LVIS_SELECTED) gives 3.
  const UINT next = (old & ~mask) | (state & mask);
  // A request that alters no bit counts as done and sends no notices, so callers can set states
  // over a whole range without flooding the parent.
  if (next == old) return true;
  const bool gainsFocus = (next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED);
  const bool gainsSelection = (next & LVIS_SELECTED) && !(old & LVIS_SELECTED);
  if (!NotifyItemChange(LVN_ITEMCHANGING, item, old, next, LVIF_STATE)) return false;
  // Rows holding the focus give it up before this one takes it. The nested call sends its own
  // notices and goes no deeper, since clearing a bit gains nothing. If the parent refuses to let
  // the old row go, the new one does not get the focus.
  if (gainsFocus) {
    for (int other = FindState(LVIS_FOCUSED); other >= 0; other = FindState(LVIS_FOCUSED, other)) {
      if (other != item && !ChangeState(other, 0, LVIS_FOCUSED)) return false;
    }
  }
  // With LVS_SINGLESEL the selection is handed over in the same way, old row first.
  if (gainsSelection && (Style() & LVS_SINGLESEL)) {
    for (int other = FindState(LVIS_SELECTED); other >= 0; other = FindState(LVIS_SELECTED, other)) {
      if (other != item && !ChangeState(other, 0, LVIS_SELECTED)) return false;
    }
  }
  if (!Valid(item)) return false;
  // The state is read again because the handlers run above may have changed other bits of this
  // row. Merging into the old copy would undo their changes.
  const UINT before = items_[item].state;
  items_[item].state = (before & ~mask) | (state & mask);
  InvalidateItem(item);
  NotifyItemChange(LVN_ITEMCHANGED, item, before, items_[item].state, LVIF_STATE);
  return true;
}

// Finds the next row after the given one that has all the bits in state, or -1. Passing the last
// hit back in walks through the matches in order, and passing -1 starts at row 0.
int ListView::FindState(UINT state, int after) const {
  for (int i = std::max(0, after + 1); i < Count(); ++i) {
    if ((items_[i].state & state) == state) return i;
  }
  return -1;
}

// The start row itself is not tested. When no state flag is asked for, wanted is 0 and any row
// matches.
int ListView::GetNextItem(int start, UINT flags) const {
  const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  auto matches = [&](int i) { return (items_[i].state & wanted) == wanted; };
  if (flags & LVNI_ABOVE) {
    // Walks towards row 0, beginning just above start: start 3 tests 2, 1, 0. A start past the end
    // is pulled back to the count, so the search then begins at the last row.
    for (int i = std::min(start, Count()) - 1; i >= 0; --i) {
      if (matches(i)) return i;
    }
    return -1;
  }
  const bool strict = flags & LVNI_BELOW;
  if (!strict && !(flags & (LVNI_TOLEFT | LVNI_TORIGHT)) && wanted == 0 && Valid(start)) {
    // LVNI_ALL from an item: the next one.
    return Valid(start + 1) ? start + 1 : -1;
  }
  if (flags & (LVNI_TOLEFT | LVNI_TORIGHT)) return -1;  // one column of rows in report view
  for (int i = std::max(0, start + 1); i < Count(); ++i) {
    if (matches(i)) return i;
  }
  return -1;
}

// The search begins after start, so -1 covers the list from row 0. Owner-data lists hold no text
// to compare and return the row the parent names in answer to LVN_ODFINDITEMW.
int ListView::FindItem(int start, const LVFINDINFOW* find) {
  if (!find) return -1;
  if (OwnerData()) {
    NMLVFINDITEMW request{};
    request.iStart = start + 1;
    request.lvfi = *find;
    return static_cast<int>(NotifyParent(hwnd_, &request.hdr, LVN_ODFINDITEMW));
  }
  const int count = Count();
  const int first = std::max(0, start + 1);
  // With LVFI_WRAP each row gets one turn and the start row comes last: 5 rows and start 2 give 3,
  // 4, 0, 1, 2. Without it the search stops after row 4.
  const int span = (find->flags & LVFI_WRAP) ? count : count - first;
  for (int step = 0; step < span; ++step) {
    const int i = (first + step) % std::max(count, 1);
    // CellText may run the parent's code, which can shorten the list below the count taken before
    // the loop.
    if (!Valid(i)) break;
    // A search by lParam looks at nothing else, so psz may be null in that case.
    if (find->flags & LVFI_PARAM) {
      if (items_[i].lParam == find->lParam) return i;
      continue;
    }
    if (!find->psz) return -1;
    const std::wstring text = CellText(i, 0);
    // Both flags compare the beginning of the label. Without them the whole label must be equal,
    // ignoring case.
    if (find->flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) {
      if (StartsWithNoCase(text, find->psz)) return i;
    } else if (lstrcmpiW(text.c_str(), find->psz) == 0) {
      return i;
    }
  }
  return -1;
}

int ListView::SelectedCount() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.state & LVIS_SELECTED; }));
}

// An owner-data list keeps one entry per row for its state bits. Growing adds blank rows, unticked
// if there are check boxes, and shrinking drops rows from the end. Rows that stay keep their
// selection and focus.
BOOL ListView::SetItemCount(int count, LPARAM flags) {
  if (!OwnerData()) return TRUE;  // only a hint for lists that hold their items
  if (count < 0) return FALSE;
  Item blank;
  if (HasCheckBoxes()) blank.state = INDEXTOSTATEIMAGEMASK(1);
  items_.resize(static_cast<size_t>(count), blank);
  // Indexes that now lie past the end are dropped, so later code does not take them for rows.
  if (selectionMark_ >= count) selectionMark_ = -1;
  if (pressItem_ >= count) pressItem_ = -1;
  ScrollTo((flags & LVSICF_NOSCROLL) ? top_ : std::min(top_, count), scrollX_);
  UpdateScrollBars();
  if (!(flags & LVSICF_NOINVALIDATEALL)) InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

// Sorts a list of positions, so the comparer sees the items unmoved however it
// behaves; a stable merge sort also stays in bounds with an inconsistent comparer.
BOOL ListView::SortItems(LPARAM sortParam, PFNLVCOMPARE compare, bool byIndex) {
  if (!compare || OwnerData()) return FALSE;
  std::vector<int> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  // The lParams are copied up front, so the comparer is handed stable values even if its code
  // touches the items while the sort runs.
  std::vector<LPARAM> keys;
  keys.reserve(items_.size());
  for (const Item& item : items_) keys.push_back(item.lParam);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    // LVM_SORTITEMSEX hands the comparer row positions, LVM_SORTITEMS the items' lParams. The
    // items don't move until the sort is over, so a position stays good for reading a row from
    // within the comparer.
    return byIndex ? compare(a, b, sortParam) < 0 : compare(keys[a], keys[b], sortParam) < 0;
  });
  if (order.size() != items_.size()) return FALSE;  // the comparer changed the list
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  int mark = -1;
  for (size_t position = 0; position < order.size(); ++position) {
    sorted.push_back(std::move(items_[order[position]]));
    // The mark follows its item. If the sorted order is {2, 0, 1} and the mark was on row 0, it
    // ends on row 1. Selection and focus need no such step, as they are bits in the items
    // themselves.
    if (order[position] == selectionMark_) mark = static_cast<int>(position);
  }
  items_ = std::move(sorted);
  selectionMark_ = mark;
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

// Turning check boxes on gives image 1 (unticked) to rows without a state image and leaves the
// others. Turning them off clears the images, so the ticks are not there when the boxes come back.
// The bits are written directly and the parent gets no notices.
void ListView::SetCheckImages(bool on) {
  for (Item& item : items_) {
    if (on && !(item.state & LVIS_STATEIMAGEMASK)) item.state |= INDEXTOSTATEIMAGEMASK(1);
    if (!on) item.state &= ~LVIS_STATEIMAGEMASK;
  }
}

// A mask of zero replaces the whole extended style; otherwise only the bits in mask change. With
// 0x01 set, mask 0x20 and style 0x20 give 0x21. Returns the style from before.
DWORD ListView::SetExtendedStyle(DWORD mask, DWORD style) {
  const DWORD old = exStyle_;
  if (mask == 0) mask = 0xFFFFFFFF;
  exStyle_ = (exStyle_ & ~mask) | (style & mask);
  // The exclusive or leaves just the bits that differ, so setting check boxes that are already on
  // does not touch the rows.
  if ((exStyle_ ^ old) & LVS_EX_CHECKBOXES) SetCheckImages(HasCheckBoxes());
  if (header_ && ((exStyle_ ^ old) & LVS_EX_HEADERDRAGDROP)) {
    LONG headerStyle = GetWindowLongW(header_, GWL_STYLE);
    headerStyle = (exStyle_ & LVS_EX_HEADERDRAGDROP) ? (headerStyle | HDS_DRAGDROP) : (headerStyle & ~HDS_DRAGDROP);
    SetWindowLongW(header_, GWL_STYLE, headerStyle);
  }
  // Check boxes and other styles affect the row height or the look of rows, so the height is
  // measured again and the window repainted.
  ResetRowHeight();
  return old;
}

// ---- Columns ---------------------------------------------------------------------------

int ListView::HeaderFormat(int listFormat) {
  // List and header use the same values for the alignment bits, so these carry over unchanged. The
  // image flags have different names on each side and are translated one by one.
  int format = (listFormat & LVCFMT_JUSTIFYMASK) | HDF_STRING;
  if (listFormat & LVCFMT_IMAGE) format |= HDF_IMAGE;
  if (listFormat & LVCFMT_BITMAP_ON_RIGHT) format |= HDF_BITMAP_ON_RIGHT;
  return format;
}

// The header inserts first, and the index it returns is where columns_ gets its entry. The two
// must stay in step, because each column index is used for both. If the header refuses, columns_
// is left alone.
int ListView::InsertColumn(int column, const LVCOLUMNW* info) {
  if (!info || column < 0 || !header_) return -1;
  column = std::min(column, ColumnCount());
  Column added;
  if (info->mask & LVCF_FMT) added.format = info->fmt;
  // The first column is always left-aligned.
  if (column == 0) added.format &= ~LVCFMT_JUSTIFYMASK;
  // Without LVCF_SUBITEM the column shows the sub-item with its own index: a column put at index 2
  // shows sub-item 2.
  added.subItem = (info->mask & LVCF_SUBITEM) ? info->iSubItem : column;
  if (info->mask & LVCF_IMAGE) added.image = info->iImage;
  HDITEMW item{};
  item.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT;
  item.fmt = HeaderFormat(added.format);
  // A column inserted without a width gets 0 and stays unseen until one is set, since painting
  // skips empty spans.
  item.cxy = (info->mask & LVCF_WIDTH) ? std::max(0, info->cx) : 0;
  item.pszText = (info->mask & LVCF_TEXT) && info->pszText ? info->pszText : const_cast<LPWSTR>(L"");
  if (info->mask & LVCF_IMAGE) {
    item.mask |= HDI_IMAGE;
    item.iImage = info->iImage;
  }
  if (info->mask & LVCF_ORDER) {
    item.mask |= HDI_ORDER;
    item.iOrder = info->iOrder;
  }
  const int index = static_cast<int>(SendMessageW(header_, HDM_INSERTITEMW, column, reinterpret_cast<LPARAM>(&item)));
  if (index < 0) return -1;
  columns_.insert(columns_.begin() + index, added);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
  return index;
}

// Removes the column from both the header and columns_, then drops its cell from the rows and
// renumbers the sub-items behind it: when sub-item 2 goes, 3 becomes 2 for cells and columns
// alike. Deleting the column of sub-item 0 keeps the labels and renumbers nothing.
BOOL ListView::DeleteColumn(int column) {
  if (!ValidColumn(column)) return FALSE;
  const int subItem = columns_[column].subItem;
  SendMessageW(header_, HDM_DELETEITEM, column, 0);
  columns_.erase(columns_.begin() + column);
  if (subItem > 0) {
    for (Item& item : items_) {
      // Cells are only created as far as they were set, so shorter rows have nothing to remove.
      if (subItem < static_cast<int>(item.cells.size())) item.cells.erase(item.cells.begin() + subItem);
    }
    for (Column& other : columns_) {
      if (other.subItem > subItem) --other.subItem;
    }
  }
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

// Format, sub-item and image come from columns_; width, title and order are asked of the header,
// which the user can change by dragging.
BOOL ListView::GetColumn(int column, LVCOLUMNW* info) {
  if (!info || !ValidColumn(column)) return FALSE;
  const Column& source = columns_[column];
  if (info->mask & LVCF_FMT) info->fmt = source.format;
  if (info->mask & LVCF_WIDTH) info->cx = ColumnWidth(column);
  if (info->mask & LVCF_SUBITEM) info->iSubItem = source.subItem;
  if (info->mask & LVCF_IMAGE) info->iImage = source.image;
  if (info->mask & (LVCF_TEXT | LVCF_ORDER)) {
    HDITEMW item{};
    item.mask = ((info->mask & LVCF_TEXT) ? HDI_TEXT : 0) | ((info->mask & LVCF_ORDER) ? HDI_ORDER : 0);
    item.pszText = info->pszText;
    item.cchTextMax = info->pszText ? info->cchTextMax : 0;
    SendMessageW(header_, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
    if (info->mask & LVCF_ORDER) info->iOrder = item.iOrder;
  }
  return TRUE;
}

// Collects the changes into one HDITEMW, so the header gets a single message. A change of sub-item
// alone concerns only columns_ and sends the header nothing.
BOOL ListView::SetColumn(int column, const LVCOLUMNW* info) {
  if (!info || !ValidColumn(column)) return FALSE;
  Column& target = columns_[column];
  HDITEMW item{};
  if (info->mask & LVCF_FMT) {
    // Column 0 stays left-aligned whatever the caller asks, the same rule InsertColumn applies.
    target.format = column == 0 ? (info->fmt & ~LVCFMT_JUSTIFYMASK) : info->fmt;
    item.mask |= HDI_FORMAT;
    item.fmt = HeaderFormat(target.format);
  }
  if (info->mask & LVCF_SUBITEM) target.subItem = info->iSubItem;
  if (info->mask & LVCF_IMAGE) {
    target.image = info->iImage;
    item.mask |= HDI_IMAGE;
    item.iImage = info->iImage;
  }
  if (info->mask & LVCF_WIDTH) {
    item.mask |= HDI_WIDTH;
    item.cxy = std::max(0, info->cx);
  }
  if (info->mask & LVCF_TEXT) {
    item.mask |= HDI_TEXT;
    item.pszText = info->pszText ? info->pszText : const_cast<LPWSTR>(L"");
  }
  if (info->mask & LVCF_ORDER) {
    item.mask |= HDI_ORDER;
    item.iOrder = info->iOrder;
  }
  if (item.mask) SendMessageW(header_, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

int ListView::ColumnWidth(int column) const {
  if (!ValidColumn(column)) return 0;
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  SendMessageW(header_, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
  return item.cxy;
}

// Expects a valid column, which SetColumnWidth has checked. Text is measured through CellText, so
// callback cells make a request to the parent for each row.
int ListView::AutoWidth(int column, bool useHeader) {
  const std::vector<int> order = ColumnOrder();
  if (useHeader && !order.empty() && order.back() == column) {
    // The last column fills what the others leave of the client area.
    const int others = TotalWidth() - ColumnWidth(column);
    const int fill = (Client().right - Client().left) - others;
    // In a client area of 500 with 320 taken by the other columns, the last one gets 180, or more
    // if its content needs it. The inner call passes false and so can't come back here. With no
    // room left, the normal measuring below decides.
    if (fill > 0) return std::max(fill, AutoWidth(column, false));
  }
  const int subItem = columns_[column].subItem;
  // An owner-data list is measured over the rows on show, not every row it could ask for.
  const int first = OwnerData() ? top_ : 0;
  // The extra row covers one that is only partly visible at the bottom.
  const int end = OwnerData() ? std::min(Count(), top_ + CountPerPage() + 1) : Count();
  int widest = 0;
  for (int i = first; i < end; ++i) widest = std::max(widest, TextWidth(CellText(i, subItem)));
  // Text 80 wide gives 80 + 12 = 92 for a plain sub-item. For the label column, with check boxes
  // and 16-pixel icons, it is 80 + 4 + 16 + 16 = 116.
  int width = widest + 2 * kSubItemMargin;
  if (subItem == 0) {
    width = widest + 2 * kLabelMargin + StateImageWidth() + (smallImages_ ? SmallImageSize().cx : 0);
  } else if ((exStyle_ & LVS_EX_SUBITEMIMAGES) && smallImages_) {
    width += SmallImageSize().cx;
  }
  if (useHeader) {
    wchar_t title[kDisplayTextMax] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = title;
    item.cchTextMax = kDisplayTextMax;
    SendMessageW(header_, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
    width = std::max(width, TextWidth(title) + 2 * kHeaderTextMargin);
  }
  return width;
}

BOOL ListView::SetColumnWidth(int column, int width) {
  if (!ValidColumn(column)) return FALSE;
  // Both automatic widths are negative constants, so they must be replaced by a measured width
  // before the clamp to zero below; otherwise they would hide the column.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    width = AutoWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
  }
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = std::max(0, width);
  return static_cast<BOOL>(SendMessageW(header_, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item)));
}

// Lists column indexes by their place on screen, left to right: {2, 0, 1} means column 2 is shown
// first. Without columns no message is sent. Columns can only be added once there is a header, so
// header_ is set whenever it is used here.
std::vector<int> ListView::ColumnOrder() const {
  std::vector<int> order(columns_.size());
  if (!order.empty()) {
    SendMessageW(header_, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
  }
  return order;
}

int ListView::TotalWidth() const {
  int total = 0;
  for (int c = 0; c < ColumnCount(); ++c) total += ColumnWidth(c);
  return total;
}

// ---- Geometry ----------------------------------------------------------------------------

RECT ListView::Client() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return client;
}

// The header's own visibility: a list placed while it or its parent is hidden
// keeps the header's room all the same.
int ListView::HeaderHeight() const {
  if (!header_ || !(GetWindowLongW(header_, GWL_STYLE) & WS_VISIBLE)) return 0;
  RECT rect{};
  GetWindowRect(header_, &rect);
  return rect.bottom - rect.top;
}

HFONT ListView::Font() const {
  return FontOrDefault(font_);
}

// Measures one line in the list's font. That font must be selected for the measuring, and the old
// one put back before the DC is released.
int ListView::TextWidth(const std::wstring& text) {
  if (text.empty()) return 0;
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, Font());
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return size.cx;
}

// Without an image list both sizes are 0, so callers can add them to widths and heights without a
// test of their own.
SIZE ListView::SmallImageSize() const {
  SIZE size{0, 0};
  if (smallImages_) ImageList_GetIconSize(smallImages_, reinterpret_cast<int*>(&size.cx), reinterpret_cast<int*>(&size.cy));
  return size;
}

// A state image list takes precedence over the built-in check box. With neither, the width is 0
// and the icon or label starts right at the indent.
int ListView::StateImageWidth() const {
  if (stateImages_) {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(stateImages_, &width, &height);
    return width;
  }
  return HasCheckBoxes() ? kStateIconWidth : 0;
}

// Zero marks the height as not measured, and the next call of RowHeight works it out. Call this
// when the font, an image list or a style that affects rows has changed.
void ListView::ResetRowHeight() {
  rowHeight_ = 0;
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// A new height changes the page, so the scroll bars and the top row follow;
// a placing that changes no size brings no WM_SIZE to do it.
void ListView::MeasureRowsAgain() {
  const int old = rowHeight_;
  rowHeight_ = 0;
  // When the parent gives the same height again there is nothing to do, so merely moving the
  // window causes no repaint.
  if (RowHeight() == old) return;
  UpdateScrollBars();
  ScrollTo(top_, scrollX_);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Takes the tallest of text + 3, icon + 1 and the state image or check box, then caches it. Text
// 13 high gives 16, and with 16-pixel icons the row becomes 17. The result is above zero, which
// the divisions by row height elsewhere rely on.
int ListView::RowHeight() {
  if (rowHeight_ > 0) return rowHeight_;
  const TEXTMETRICW metrics = FontMetrics(hwnd_, Font());
  int height = metrics.tmHeight + 3;
  height = std::max<int>(height, SmallImageSize().cy + 1);
  if (stateImages_) {
    int width = 0;
    int stateHeight = 0;
    ImageList_GetIconSize(stateImages_, &width, &stateHeight);
    height = std::max(height, stateHeight + 1);
  } else if (HasCheckBoxes()) {
    height = std::max(height, kCheckBoxSize + 4);
  }
  // Stored before the parent is asked: if its WM_MEASUREITEM handler calls back for something that
  // needs the row height, it gets this default instead of starting another measurement.
  rowHeight_ = height;
  if (Style() & LVS_OWNERDRAWFIXED) {
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_LISTVIEW;
    measure.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    measure.itemHeight = static_cast<UINT>(height);
    SendMessageW(GetParent(hwnd_), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    // Only heights from 1 to 0x7FFF are taken; for any other answer the default stays.
    if (measure.itemHeight > 0 && measure.itemHeight < 0x8000) rowHeight_ = static_cast<int>(measure.itemHeight);
  }
  return rowHeight_;
}

// Counts whole rows only: a client area 200 high with a header of 24 and rows of 17 holds 176 / 17
// = 10. A window lower than its header gives 0, so callers that step by a page raise the result to
// 1.
int ListView::CountPerPage() {
  const int height = Client().bottom - HeaderHeight();
  return std::max(0, height / RowHeight());
}

// Client coordinates, not clipped and without a check of the index. With a header of 24, rows of
// 17 and top_ at 5, row 7 runs from 24 + 2 * 17 = 58 to 75.
RECT ListView::RowBounds(int item) {
  const int top = HeaderHeight() + (item - top_) * RowHeight();
  return RECT{-scrollX_, top, TotalWidth() - scrollX_, top + RowHeight()};
}

RECT ListView::ColumnSpan(int item, int column) {
  RECT rect = RowBounds(item);
  RECT headerRect{};
  SendMessageW(header_, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&headerRect));
  // The header reports its items in its own coordinates. Its window is moved left by scrollX_ in
  // Layout, so the same shift is needed to line the cells up with it.
  rect.left = headerRect.left - scrollX_;
  rect.right = headerRect.right - scrollX_;
  return rect;
}

// The first column runs from left to right as indent, state image, icon, label, and the next two
// methods each start where the previous part ends. One indent step is one small icon wide: an
// indent of 2 with 16-pixel icons shifts the row by 32.
RECT ListView::StateIconRect(int item) {
  RECT rect = ColumnSpan(item, 0);
  if (!Valid(item)) return rect;
  rect.left += items_[item].indent * SmallImageSize().cx;
  rect.right = rect.left + StateImageWidth();
  return rect;
}

RECT ListView::IconRect(int item) {
  RECT rect = StateIconRect(item);
  rect.left = rect.right;
  rect.right = rect.left + SmallImageSize().cx;
  return rect;
}

RECT ListView::LabelRect(int item) {
  RECT rect = ColumnSpan(item, 0);
  rect.left = IconRect(item).right;
  // A column narrower than its indent and icons gives an empty label instead of one with right
  // before left.
  rect.right = std::max(rect.left, rect.right);
  return rect;
}

// The caller passes the wanted part in rect->left, and the answer then overwrites the whole
// rectangle.
BOOL ListView::GetItemRect(int item, RECT* rect) {
  if (!rect || !Valid(item)) return FALSE;
  switch (rect->left) {
    case LVIR_BOUNDS:
      *rect = RowBounds(item);
      return TRUE;
    case LVIR_ICON:
      *rect = IconRect(item);
      return TRUE;
    case LVIR_LABEL:
      *rect = LabelRect(item);
      return TRUE;
    case LVIR_SELECTBOUNDS: {
      RECT bounds = RowBounds(item);
      // Without full-row selection the selectable part is the icon and label together, leaving out
      // indent and state image.
      if (!(exStyle_ & LVS_EX_FULLROWSELECT)) {
        bounds = LabelRect(item);
        bounds.left = IconRect(item).left;
      }
      *rect = bounds;
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL ListView::GetSubItemRect(int item, RECT* rect) {
  if (!rect || !Valid(item)) return FALSE;
  // Both inputs travel in the rectangle, the column in top and the part in left, so they are saved
  // before the answer overwrites them.
  const int column = rect->top;
  const int code = rect->left;
  if (column == 0) {
    // Sub-item 0 stands for the whole item: its bounds are the whole row.
    RECT probe{code, 0, 0, 0};
    if (code == LVIR_BOUNDS) {
      *rect = RowBounds(item);
      return TRUE;
    }
    if (!GetItemRect(item, &probe)) return FALSE;
    *rect = probe;
    return TRUE;
  }
  if (!ValidColumn(column)) return FALSE;
  RECT span = ColumnSpan(item, column);
  if (code == LVIR_ICON) {
    // Without sub-item images the icon part is empty but the call still succeeds. HitTest relies
    // on this: no point lies inside an empty icon, so the hit counts as the label.
    const bool images = (exStyle_ & LVS_EX_SUBITEMIMAGES) && smallImages_;
    span.right = span.left + (images ? SmallImageSize().cx : 0);
  } else if (code == LVIR_LABEL && (exStyle_ & LVS_EX_SUBITEMIMAGES) && smallImages_) {
    span.left += SmallImageSize().cx;
  } else if (code != LVIR_BOUNDS && code != LVIR_LABEL) {
    return FALSE;
  }
  *rect = span;
  return TRUE;
}

// Row top_ serves only to get horizontal spans, so this works in an empty list too. A span
// includes its left edge but not its right, so a border pixel belongs to one column and a column
// of zero width can't be hit.
int ListView::ColumnAt(int x) {
  for (int column : ColumnOrder()) {
    if (!ValidColumn(column)) continue;
    RECT span = ColumnSpan(top_, column);
    if (x >= span.left && x < span.right) return column;
  }
  return -1;
}

// Writes flags, item and sub-item into info and returns the row or -1. Outside the client area the
// flags say on which sides the point lies; inside it but on no item they are LVHT_NOWHERE.
int ListView::HitTest(LVHITTESTINFO* info, bool subItems) {
  if (!info) return -1;
  const POINT point = info->pt;
  const RECT client = Client();
  info->flags = 0;
  info->iItem = -1;
  info->iSubItem = 0;
  if (point.x < client.left) info->flags |= LVHT_TOLEFT;
  if (point.x >= client.right) info->flags |= LVHT_TORIGHT;
  if (point.y < client.top) info->flags |= LVHT_ABOVE;
  if (point.y >= client.bottom) info->flags |= LVHT_BELOW;
  if (info->flags) return -1;
  info->flags = LVHT_NOWHERE;
  const int headerHeight = HeaderHeight();
  // Must come before the division below, which rounds towards zero: a point 4 pixels above the
  // rows would give -4 / 17 = 0 and so hit the top row.
  if (point.y < headerHeight) return -1;
  const int item = top_ + (point.y - headerHeight) / RowHeight();
  if (!Valid(item)) return -1;
  const int column = ColumnAt(point.x);
  if (column < 0) return -1;
  auto inside = [&](const RECT& r) { return point.x >= r.left && point.x < r.right; };
  UINT flags = LVHT_NOWHERE;
  if (column == 0) {
    // The parts of column 0 are tried in screen order. The indent to their left belongs to none of
    // them, so a click there counts as empty space.
    if (inside(StateIconRect(item)) && StateImageWidth() > 0) {
      flags = LVHT_ONITEMSTATEICON;
    } else if (inside(IconRect(item))) {
      flags = LVHT_ONITEMICON;
    } else if (inside(LabelRect(item))) {
      flags = LVHT_ONITEMLABEL;
    }
  } else if (subItems || (exStyle_ & LVS_EX_FULLROWSELECT)) {
    RECT icon{item, column, 0, 0};
    icon.top = column;
    icon.left = LVIR_ICON;
    GetSubItemRect(item, &icon);
    flags = inside(icon) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  }
  if (flags == LVHT_NOWHERE) return -1;
  info->flags = flags;
  info->iItem = item;
  info->iSubItem = subItems ? column : 0;
  return item;
}

// ---- Scrolling and layout ---------------------------------------------------------------------

void ListView::Layout() {
  // Until WM_CREATE has made the header there is nothing to place.
  if (!header_) return;
  const bool showHeader = (Style() & LVS_TYPEMASK) == LVS_REPORT && !(Style() & LVS_NOCOLUMNHEADER);
  RECT client = Client();
  if (showHeader) {
    // Starting the area at -scrollX_ makes the header slide sideways with the rows. HDM_LAYOUT
    // only fills in pos; the move itself is the SetWindowPos below.
    RECT area{-scrollX_, 0, client.right, client.bottom};
    WINDOWPOS pos{};
    HDLAYOUT layout{&area, &pos};
    SendMessageW(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    SetWindowPos(header_, nullptr, pos.x, pos.y, pos.cx, pos.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    ShowWindow(header_, SW_HIDE);
  }
  UpdateScrollBars();
}

void ListView::UpdateScrollBars() {
  if (Style() & LVS_NOSCROLL) return;
  SCROLLINFO vertical{};
  vertical.cbSize = sizeof(vertical);
  vertical.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  vertical.nMin = 0;
  // The range includes its last value, and Windows stops the thumb at nMax - nPage + 1. With 30
  // rows and 10 to a page that is 29 - 10 + 1 = 20, the same limit ScrollTo uses.
  vertical.nMax = std::max(0, Count() - 1);
  vertical.nPage = static_cast<UINT>(CountPerPage());
  vertical.nPos = top_;
  SetScrollInfo(hwnd_, SB_VERT, &vertical, TRUE);
  SCROLLINFO horizontal{};
  horizontal.cbSize = sizeof(horizontal);
  horizontal.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  horizontal.nMin = 0;
  horizontal.nMax = std::max(0, TotalWidth() - 1);
  horizontal.nPage = static_cast<UINT>(std::max<LONG>(0, Client().right));
  horizontal.nPos = scrollX_;
  SetScrollInfo(hwnd_, SB_HORZ, &horizontal, TRUE);
}

// Clamps both positions, so callers may pass values past either end: with 30 rows and 10 to a
// page, 25 becomes 20. Calling it with the present position is the way to bring the view back in
// range after rows, widths or the window size changed.
void ListView::ScrollTo(int top, int left) {
  const int maxTop = std::max(0, Count() - CountPerPage());
  const int maxLeft = std::max(0, TotalWidth() - static_cast<int>(Client().right));
  top = std::clamp(top, 0, maxTop);
  left = std::clamp(left, 0, maxLeft);
  if (top == top_ && left == scrollX_) return;
  const bool moveHeader = left != scrollX_;
  // Both members are set before Layout, which reads scrollX_ to place the header.
  top_ = top;
  scrollX_ = left;
  if (moveHeader) Layout();
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

BOOL ListView::EnsureVisible(int item, bool partialOk) {
  if (!Valid(item)) return FALSE;
  const int perPage = std::max(1, CountPerPage());
  if (partialOk) {
    const int visibleHeight = Client().bottom - HeaderHeight();
    // Rounds up to count partly shown rows: 180 pixels hold 10 whole rows of 17, but (180 + 16) /
    // 17 = 11 rows are touched.
    const int partial = (visibleHeight + RowHeight() - 1) / RowHeight();
    if (item >= top_ && item < top_ + std::max(partial, 1)) return TRUE;
  }
  // Scrolls no further than needed: a row above becomes the top one, and a row below becomes the
  // last whole one. Row 25 with 10 to a page gives a top of 16.
  if (item < top_) {
    ScrollTo(item, scrollX_);
  } else if (item >= top_ + perPage) {
    ScrollTo(item - perPage + 1, scrollX_);
  }
  return TRUE;
}

BOOL ListView::Scroll(int dx, int dy) {
  const int rowHeight = RowHeight();
  // Pixels are rounded to the nearest whole row, in both directions alike. With rows of 17, a dy
  // of 8 moves nothing, 9 moves one row down and -9 one row up.
  const int rows = (dy >= 0 ? dy + rowHeight / 2 : dy - rowHeight / 2) / rowHeight;
  ScrollTo(top_ + rows, scrollX_ + dx);
  return TRUE;
}

void ListView::OnScroll(int bar, int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(hwnd_, bar, &info);
  const bool vertical = bar == SB_VERT;
  const int line = vertical ? 1 : 10;
  const int page = vertical ? std::max(1, CountPerPage()) : std::max(1, static_cast<int>(Client().right));
  const int current = vertical ? top_ : scrollX_;
  int next = current;
  // The horizontal codes have the same values as the vertical ones (SB_LINELEFT equals SB_LINEUP),
  // so one switch serves both bars.
  switch (code) {
    case SB_LINEUP: next -= line; break;
    case SB_LINEDOWN: next += line; break;
    case SB_PAGEUP: next -= page; break;
    case SB_PAGEDOWN: next += page; break;
    case SB_THUMBTRACK:
    // nTrackPos has the full 32 bits, while the position in the scroll message is only 16 bits
    // wide and would wrap in lists of more than 65,535 rows.
    case SB_THUMBPOSITION: next = info.nTrackPos; break;
    case SB_TOP: next = 0; break;
    // Deliberately past the end; ScrollTo brings it back to the last valid position.
    case SB_BOTTOM: next = vertical ? Count() : TotalWidth(); break;
    default: return;
  }
  if (vertical) {
    ScrollTo(next, scrollX_);
  } else {
    ScrollTo(top_, next);
  }
}

void ListView::InvalidateItem(int item) {
  if (!Valid(item)) return;
  RECT row = RowBounds(item);
  // Widened to the whole client area, so the strip to the right of the last column is repainted as
  // well.
  row.left = 0;
  row.right = Client().right;
  InvalidateRect(hwnd_, &row, TRUE);
}

// ---- Input ---------------------------------------------------------------------------------------

// Takes the focus unless a window inside the list (an in-place editor) has it.
void ListView::TakeFocus() {
  HWND focus = GetFocus();
  if (focus != hwnd_ && !IsChild(hwnd_, focus)) SetFocus(hwnd_);
}

// The other rows are released first, then the item is selected and focused in one change. An
// invalid item just clears the selection. The mark moves only if the parent let the change
// through.
void ListView::SelectOnly(int item) {
  for (int other = FindState(LVIS_SELECTED); other >= 0; other = FindState(LVIS_SELECTED, other)) {
    if (other != item) ChangeState(other, 0, LVIS_SELECTED);
  }
  if (Valid(item) && ChangeState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED)) {
    selectionMark_ = item;
  }
}

// With the mark on 5 and a target of 2, rows 2 to 5 are selected and the others released. Without
// a mark only the target is. The mark is left where it is, so the next extension starts from the
// same row.
void ListView::SelectRange(int from, int to) {
  if (from < 0) from = to;
  const int low = std::min(from, to);
  const int high = std::max(from, to);
  for (int i = 0; i < Count(); ++i) {
    const bool inRange = i >= low && i <= high;
    ChangeState(i, inRange ? LVIS_SELECTED : 0, LVIS_SELECTED);
  }
  ChangeState(to, LVIS_FOCUSED, LVIS_FOCUSED);
}

void ListView::ToggleCheck(int item) {
  if (!Valid(item)) return;
  // The state image index sits in bits 12 to 15: 0x2000 shifted down gives 2, a ticked box. That
  // goes to 1, and any other value goes to 2. Going through ChangeState lets the parent refuse the
  // tick.
  const UINT image = (items_[item].state & LVIS_STATEIMAGEMASK) >> 12;
  const UINT next = image == 2 ? 1 : 2;
  ChangeState(item, INDEXTOSTATEIMAGEMASK(next), LVIS_STATEIMAGEMASK);
}

void ListView::OnButtonDown(POINT point, UINT keys, bool doubleClick) {
  TakeFocus();
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int item = HitTest(&hit, false);
  const bool control = keys & MK_CONTROL;
  const bool shift = keys & MK_SHIFT;
  const bool single = Style() & LVS_SINGLESEL;
  // A press on the check box changes only the tick and leaves selection and focus alone.
  if (item >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && HasCheckBoxes()) {
    ToggleCheck(item);
  } else if (item >= 0) {
    if (control && !single) {
      const bool selected = items_[item].state & LVIS_SELECTED;
      ChangeState(item, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      // A control-click makes this row the start of the next shift-click's range. The shift case
      // below uses the mark without moving it.
      selectionMark_ = item;
    } else if (shift && !single) {
      SelectRange(selectionMark_, item);
    } else {
      SelectOnly(item);
    }
  } else if (!control && !shift) {
    for (int other = FindState(LVIS_SELECTED); other >= 0; other = FindState(LVIS_SELECTED, other)) {
      ChangeState(other, 0, LVIS_SELECTED);
    }
  }
  pressPoint_ = point;
  pressItem_ = item;
  // The press is not tracked after a double-click, so the button-up that follows sends no further
  // NM_CLICK.
  if (doubleClick) {
    pressed_ = false;
    SendClick(NM_DBLCLK, point);
    if (item >= 0) SendClick(LVN_ITEMACTIVATE, point);
    return;
  }
  pressed_ = true;
  // Capture brings the move and release here even when the mouse has left the window; otherwise
  // pressed_ could stay set after the button is up.
  SetCapture(hwnd_);
}

void ListView::OnMouseMove(POINT point) {
  if (!pressed_ || pressItem_ < 0) return;
  const int dx = std::abs(point.x - pressPoint_.x);
  const int dy = std::abs(point.y - pressPoint_.y);
  // Small tremors count as part of a click. Only a move beyond the system's drag distance on
  // either axis starts a drag.
  if (dx <= GetSystemMetrics(SM_CXDRAG) && dy <= GetSystemMetrics(SM_CYDRAG)) return;
  // Cleared before the notice, so a drag is announced once per press and its release is not
  // reported as a click.
  pressed_ = false;
  if (GetCapture() == hwnd_) ReleaseCapture();
  NMLISTVIEW drag{};
  drag.iItem = pressItem_;
  drag.ptAction = pressPoint_;
  drag.lParam = Valid(pressItem_) ? items_[pressItem_].lParam : 0;
  NotifyParent(hwnd_, &drag.hdr, LVN_BEGINDRAG);
}

void ListView::OnButtonUp(POINT) {
  if (!pressed_) return;
  pressed_ = false;
  if (GetCapture() == hwnd_) ReleaseCapture();
  // Reported at the place of the press, as the mouse may have moved a little within the drag
  // distance.
  SendClick(NM_CLICK, pressPoint_);
  if (pressItem_ >= 0 && (exStyle_ & LVS_EX_ONECLICKACTIVATE)) SendClick(LVN_ITEMACTIVATE, pressPoint_);
}

// Tests the point again with sub-items on, because the hit test at the press reports no column. A
// click on empty space is sent too, with item -1.
void ListView::SendClick(UINT code, POINT point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  HitTest(&hit, true);
  NMITEMACTIVATE click{};
  click.iItem = hit.iItem;
  click.iSubItem = hit.iSubItem;
  click.ptAction = point;
  if (Valid(hit.iItem)) {
    click.uNewState = items_[hit.iItem].state;
    click.uOldState = items_[hit.iItem].state;
    click.lParam = items_[hit.iItem].lParam;
  }
  if (KeyHeld(VK_SHIFT)) click.uKeyFlags |= LVKF_SHIFT;
  if (KeyHeld(VK_CONTROL)) click.uKeyFlags |= LVKF_CONTROL;
  if (KeyHeld(VK_MENU)) click.uKeyFlags |= LVKF_ALT;
  NotifyParent(hwnd_, &click.hdr, code);
}

void ListView::OnRightButtonDown(POINT point) {
  TakeFocus();
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int item = HitTest(&hit, false);
  // A right click on a row that is already selected keeps the selection, so a context menu can act
  // on several rows. On another row it selects just that one.
  if (item >= 0 && !(items_[item].state & LVIS_SELECTED)) SelectOnly(item);
  if (item >= 0) ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
  pressPoint_ = point;
  rightPressed_ = true;
}

// The parent hears of the right click; when it does not take it, the
// context menu is asked for, which goes up to the parent unless handled here.
bool ListView::OnRightButtonUp(POINT) {
  // A release whose press was not seen here is left to the default handling.
  if (!rightPressed_) return false;
  rightPressed_ = false;
  LVHITTESTINFO hit{};
  hit.pt = pressPoint_;
  HitTest(&hit, true);
  NMITEMACTIVATE click{};
  click.iItem = hit.iItem;
  click.iSubItem = hit.iSubItem;
  click.ptAction = pressPoint_;
  if (Valid(hit.iItem)) click.lParam = items_[hit.iItem].lParam;
  if (NotifyParent(hwnd_, &click.hdr, NM_RCLICK) != 0) return true;
  // GetMessagePos gives the mouse position in screen coordinates, packed as WM_CONTEXTMENU expects
  // it. Returning true keeps WM_RBUTTONUP from DefWindowProc, which would send a second
  // WM_CONTEXTMENU.
  SendMessageW(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_), static_cast<LPARAM>(GetMessagePos()));
  return true;
}

// Expects at least one row, which OnKeyDown makes sure of. Gives -1 for a key that doesn't move
// the focus. Without a focused row the movement keys go to row 0, except End.
int ListView::KeyTarget(UINT key, int focused) {
  const int last = Count() - 1;
  const int perPage = std::max(1, CountPerPage());
  switch (key) {
    case VK_UP: return focused < 0 ? 0 : std::max(0, focused - 1);
    case VK_DOWN: return focused < 0 ? 0 : std::min(last, focused + 1);
    case VK_HOME: return 0;
    case VK_END: return last;
    case VK_PRIOR: {
      if (focused < 0) return 0;
      // The first press goes to the top row on show and the next one back a page, keeping one row
      // of overlap: with top_ 10 and 10 to a page, focus on 14 goes to 10 and then to 1.
      return focused != top_ ? std::max(0, top_) : std::max(0, focused - perPage + 1);
    }
    case VK_NEXT: {
      if (focused < 0) return 0;
      // Page down mirrors this: from 14 to the bottom row 19, then to 28.
      const int bottom = std::min(last, top_ + perPage - 1);
      return focused != bottom ? bottom : std::min(last, focused + perPage - 1);
    }
    default: return -1;
  }
}

bool ListView::OnKeyDown(UINT key) {
  NMLVKEYDOWN notify{};
  notify.wVKey = static_cast<WORD>(key);
  // Sent before the key is acted on. The handler may change the list, so count and focus are read
  // only afterwards.
  NotifyParent(hwnd_, &notify.hdr, LVN_KEYDOWN);
  if (Count() == 0) return key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END;
  const int focused = FindState(LVIS_FOCUSED);
  if (key == VK_SPACE) {
    const int item = focused >= 0 ? focused : 0;
    if (HasCheckBoxes()) {
      ToggleCheck(item);
    } else if (KeyHeld(VK_CONTROL)) {
      ChangeState(item, (items_[item].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    } else {
      SelectOnly(item);
    }
    return true;
  }
  const int target = KeyTarget(key, focused);
  if (target < 0) return false;
  const bool single = Style() & LVS_SINGLESEL;
  // Control moves the focus and leaves the selection, shift extends from the mark, and a plain key
  // selects only the target. In a single-selection list the plain behaviour applies whatever is
  // held.
  if (KeyHeld(VK_CONTROL) && !single) {
    ChangeState(target, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (KeyHeld(VK_SHIFT) && !single) {
    SelectRange(selectionMark_, target);
  } else {
    SelectOnly(target);
  }
  EnsureVisible(target, false);
  return true;
}

// Forwards the header's notices to the list's parent and returns its answer to the header, so a
// refusal takes effect there. Notification codes are negative numbers held unsigned and count
// down, so HDN_FIRST is the upper bound of the range test.
LRESULT ListView::OnHeaderNotify(NMHDR* header) {
  // The parent hears the header's own notifications too, and may refuse a
  // change; the header's other notices (custom draw) stay with the list.
  const bool headerCode = header->code <= HDN_FIRST && header->code >= HDN_LAST;
  const LRESULT answer =
      headerCode ? SendMessageW(GetParent(hwnd_), WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
  auto* notify = reinterpret_cast<NMHEADERW*>(header);
  switch (header->code) {
    case HDN_ITEMCLICKW:
      if (!(Style() & LVS_NOSORTHEADER)) {
        NMLISTVIEW click{};
        // No row is involved, so the item is -1 and the clicked column travels in iSubItem.
        click.iItem = -1;
        click.iSubItem = notify->iItem;
        NotifyParent(hwnd_, &click.hdr, LVN_COLUMNCLICK);
      }
      break;
    case HDN_DIVIDERDBLCLICKW:
      SetColumnWidth(notify->iItem, LVSCW_AUTOSIZE);
      break;
    case HDN_ITEMCHANGEDW:
      // A new column width changes the total width, so the sideways position may now lie too far
      // right and is clamped again.
      ScrollTo(top_, scrollX_);
      UpdateScrollBars();
      InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    default:
      break;
  }
  return answer;
}

// ---- Painting -------------------------------------------------------------------------------

LRESULT ListView::CustomDraw(NMLVCUSTOMDRAW* draw, DWORD stage) {
  // The struct goes both ways: the parent may write its own colours into it, and PaintRow reads
  // them back after the call.
  draw->nmcd.dwDrawStage = stage;
  return NotifyParent(hwnd_, &draw->nmcd.hdr, NM_CUSTOMDRAW);
}

// Selection colours win over those the parent chose. A selected row without the focus turns grey
// under LVS_SHOWSELALWAYS and otherwise looks like any other row. Without full-row selection only
// column 0 is highlighted.
ListView::Colors ListView::CellColors(int item, int column, Colors normal) const {
  const Item& row = items_[item];
  const bool highlight = (row.state & LVIS_SELECTED) && (column == 0 || (exStyle_ & LVS_EX_FULLROWSELECT));
  if (highlight && hasFocus_) return {GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
  if (highlight && (Style() & LVS_SHOWSELALWAYS)) return {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE)};
  if (!IsWindowEnabled(hwnd_)) normal.text = GetSysColor(COLOR_GRAYTEXT);
  return normal;
}

void ListView::DrawStateIcon(HDC dc, int item, const RECT& rect) {
  const int image = static_cast<int>((items_[item].state & LVIS_STATEIMAGEMASK) >> 12);
  // State images count from 1, with 0 for none, while image lists count from 0, hence the image -
  // 1 below.
  if (image <= 0) return;
  if (stateImages_) {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(stateImages_, &width, &height);
    ImageList_Draw(stateImages_, image - 1, dc, rect.left, (rect.top + rect.bottom - height) / 2, ILD_TRANSPARENT);
    return;
  }
  if (!HasCheckBoxes()) return;
  RECT box{};
  box.left = rect.left + (rect.right - rect.left - kCheckBoxSize) / 2;
  box.top = (rect.top + rect.bottom - kCheckBoxSize) / 2;
  box.right = box.left + kCheckBoxSize;
  box.bottom = box.top + kCheckBoxSize;
  DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (image == 2 ? DFCS_CHECKED : 0));
}

void ListView::PaintCell(HDC dc, int item, int column, const RECT& cell, Colors colors) {
  const int subItem = columns_[column].subItem;
  const Colors shown = CellColors(item, column, colors);
  RECT text = cell;
  if (subItem == 0) {
    RECT back = cell;
    // The first column is filled in two parts: the indent and state image in the plain background,
    // the label in the highlight colour if selected. This keeps the highlight off the check box.
    // CLR_NONE leaves the background as it is.
    back.left = IconRect(item).left;
    if (colors.back != CLR_NONE) {
      RECT whole = cell;
      whole.right = back.left;
      HBRUSH plain = CreateSolidBrush(colors.back);
      FillRect(dc, &whole, plain);
      DeleteObject(plain);
    }
    const RECT state = StateIconRect(item);
    if (state.right > state.left) DrawStateIcon(dc, item, state);
    const RECT icon = IconRect(item);
    if (shown.back != CLR_NONE) {
      RECT label = LabelRect(item);
      label.left = icon.right;
      HBRUSH brush = CreateSolidBrush(shown.back);
      FillRect(dc, &label, brush);
      DeleteObject(brush);
    }
    const int image = smallImages_ ? CellImage(item, 0) : I_IMAGENONE;
    if (image >= 0) {
      ImageList_Draw(smallImages_, image, dc, icon.left, (icon.top + icon.bottom - SmallImageSize().cy) / 2,
                     ILD_TRANSPARENT);
    }
    text.left = icon.right + kLabelMargin;
    text.right -= kLabelMargin;
  } else {
    if (shown.back != CLR_NONE) {
      HBRUSH brush = CreateSolidBrush(shown.back);
      FillRect(dc, &cell, brush);
      DeleteObject(brush);
    }
    if ((exStyle_ & LVS_EX_SUBITEMIMAGES) && smallImages_) {
      const int image = CellImage(item, subItem);
      if (image >= 0) {
        ImageList_Draw(smallImages_, image, dc, cell.left, (cell.top + cell.bottom - SmallImageSize().cy) / 2,
                       ILD_TRANSPARENT);
        // The text moves over only when an image was drawn, so cells without one start at the
        // normal margin.
        text.left += SmallImageSize().cx;
      }
    }
    text.left += kSubItemMargin;
    text.right -= kSubItemMargin;
  }
  // A column too narrow for text returns before CellText, which spares the parent a needless
  // request.
  if (text.right <= text.left) return;
  const std::wstring label = CellText(item, subItem);
  if (label.empty()) return;
  UINT align = DT_LEFT;
  if ((columns_[column].format & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = DT_RIGHT;
  if ((columns_[column].format & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = DT_CENTER;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, shown.text);
  // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter. Text that
  // doesn't fit ends in an ellipsis.
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text,
            align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void ListView::OwnerDrawRow(HDC dc, int item) {
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTVIEW;
  draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
  draw.itemID = static_cast<UINT>(item);
  draw.itemAction = ODA_DRAWENTIRE;
  if (items_[item].state & LVIS_SELECTED) draw.itemState |= ODS_SELECTED;
  if ((items_[item].state & LVIS_FOCUSED) && hasFocus_) draw.itemState |= ODS_FOCUS;
  if (!IsWindowEnabled(hwnd_)) draw.itemState |= ODS_DISABLED;
  draw.hwndItem = hwnd_;
  draw.hDC = dc;
  draw.rcItem = RowBounds(item);
  draw.itemData = static_cast<ULONG_PTR>(items_[item].lParam);
  SendMessageW(GetParent(hwnd_), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
}

// Follows the custom draw protocol: the answer for the whole list decides whether the parent is
// asked about this row, and the answer for the row decides whether it is asked about each cell.
// Owner-drawn rows go to the parent whole and skip all of this.
void ListView::PaintRow(HDC dc, int item, LRESULT listAnswer) {
  if (Style() & LVS_OWNERDRAWFIXED) {
    OwnerDrawRow(dc, item);
    return;
  }
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = RowBounds(item);
  draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
  draw.nmcd.lItemlParam = items_[item].lParam;
  if (items_[item].state & LVIS_SELECTED) draw.nmcd.uItemState |= CDIS_SELECTED;
  if ((items_[item].state & LVIS_FOCUSED) && hasFocus_) draw.nmcd.uItemState |= CDIS_FOCUS;
  const COLORREF textColor = textColor_;
  const COLORREF backColor = textBackColor_ == CLR_DEFAULT ? backColor_ : textBackColor_;
  draw.clrText = textColor;
  draw.clrTextBk = backColor;
  LRESULT itemAnswer = CDRF_DODEFAULT;
  if (listAnswer & CDRF_NOTIFYITEMDRAW) itemAnswer = CustomDraw(&draw, CDDS_ITEMPREPAINT);
  // The parent may have drawn the row itself, or deleted it while being asked.
  if (!Valid(item) || (itemAnswer & CDRF_SKIPDEFAULT)) return;
  if (itemAnswer & CDRF_NEWFONT) SelectObject(dc, Font());
  const Colors itemColors{draw.clrText, draw.clrTextBk};
  for (int column : ColumnOrder()) {
    if (!ValidColumn(column) || !Valid(item)) continue;
    const RECT cell = ColumnSpan(item, column);
    if (cell.right <= cell.left) continue;
    Colors colors = itemColors;
    if (itemAnswer & CDRF_NOTIFYSUBITEMDRAW) {
      draw.nmcd.rc = cell;
      draw.iSubItem = columns_[column].subItem;
      // Each cell starts from the row's colours again, so what the parent sets for one cell does
      // not spill into the next.
      draw.clrText = itemColors.text;
      draw.clrTextBk = itemColors.back;
      if (CustomDraw(&draw, CDDS_ITEMPREPAINT | CDDS_SUBITEM) & CDRF_SKIPDEFAULT) continue;
      colors = {draw.clrText, draw.clrTextBk};
    }
    // CLR_DEFAULT from the parent stands for the list's own colours, and it has to be resolved
    // before it reaches a brush or the text colour.
    if (colors.text == CLR_DEFAULT) colors.text = textColor;
    if (colors.back == CLR_DEFAULT) colors.back = backColor;
    if (Valid(item)) PaintCell(dc, item, column, cell, colors);
  }
  if ((itemAnswer & CDRF_NOTIFYPOSTPAINT) && Valid(item)) {
    draw.nmcd.rc = RowBounds(item);
    draw.iSubItem = 0;
    CustomDraw(&draw, CDDS_ITEMPOSTPAINT);
  }
}

void ListView::PaintGrid(HDC dc) {
  const RECT client = Client();
  const int top = HeaderHeight();
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, pen);
  // Lines sit on the last pixel of each row and go on below the last item to the bottom. With a
  // header of 24 and rows of 17 they are at 40, 57 and so on.
  for (int y = top + RowHeight() - 1; y < client.bottom; y += RowHeight()) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, client.right, y);
  }
  int x = -scrollX_;
  for (int column : ColumnOrder()) {
    if (!ValidColumn(column)) continue;
    const int width = ColumnWidth(column);
    if (width <= 0) continue;
    x += width;
    MoveToEx(dc, x - 1, top, nullptr);
    LineTo(dc, x - 1, client.bottom);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void ListView::PaintFocus(HDC dc) {
  const int focused = FindState(LVIS_FOCUSED);
  // Without a focused row the index is -1, which is below top_ and ends here. The row just after
  // the full page is still allowed, as it may be partly visible.
  if (!hasFocus_ || focused < top_ || focused > top_ + CountPerPage()) return;
  if (Style() & LVS_OWNERDRAWFIXED) return;
  RECT rect = (exStyle_ & LVS_EX_FULLROWSELECT) ? RowBounds(focused) : LabelRect(focused);
  if (rect.right > rect.left) DrawFocusRect(dc, &rect);
}

void ListView::Paint(HDC dc, const RECT& area) {
  HGDIOBJ oldFont = SelectObject(dc, Font());
  const RECT client = Client();
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = client;
  draw.clrText = textColor_;
  draw.clrTextBk = textBackColor_;
  const LRESULT answer = (Style() & LVS_OWNERDRAWFIXED) ? CDRF_DODEFAULT : CustomDraw(&draw, CDDS_PREPAINT);
  if (!(answer & CDRF_SKIPDEFAULT)) {
    const int headerHeight = HeaderHeight();
    // Keeps row drawing off the header's strip at the top of the client area.
    IntersectClipRect(dc, client.left, headerHeight, client.right, client.bottom);
    const int rowHeight = RowHeight();
    // Only rows touching the update area are painted. With a header of 24, rows of 17 and top_ 5,
    // an area from 60 to 100 gives rows 5 + 36 / 17 = 7 to 5 + 75 / 17 = 9. The bottom edge is
    // exclusive, hence the - 1.
    const int first = top_ + std::max(0, static_cast<int>(area.top) - headerHeight) / rowHeight;
    const int last = std::min(Count() - 1, top_ + (static_cast<int>(area.bottom) - headerHeight - 1) / rowHeight);
    // Tells the parent the whole range beforehand, so it can load the rows in one go before the
    // requests for single cells arrive.
    if (OwnerData() && first <= last) {
      NMLVCACHEHINT hint{};
      hint.iFrom = first;
      hint.iTo = last;
      NotifyParent(hwnd_, &hint.hdr, LVN_ODCACHEHINT);
    }
    for (int item = first; item <= last; ++item) {
      if (Valid(item)) PaintRow(dc, item, answer);
    }
    if (exStyle_ & LVS_EX_GRIDLINES) PaintGrid(dc);
    // Comes after the rows and the grid so that neither paints over the focus rectangle.
    PaintFocus(dc);
    if (answer & CDRF_NOTIFYPOSTPAINT) CustomDraw(&draw, CDDS_POSTPAINT);
  }
  SelectObject(dc, oldFont);
}

// ---- Messages ------------------------------------------------------------------------------------

LRESULT ListView::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Cases that return are finished here; those that break go on to DefWindowProcW at the end.
  switch (message) {
    case WM_CREATE: {
      // Created without WS_VISIBLE, since Layout decides from the list's style whether the header
      // is shown.
      DWORD headerStyle = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
      if (!(Style() & LVS_NOSORTHEADER)) headerStyle |= HDS_BUTTONS;
      header_ = CreateWindowExW(0, WC_HEADERW, L"", headerStyle, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
      Layout();
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      // Owner-drawn rows are measured again whenever the window is placed.
      if (Style() & LVS_OWNERDRAWFIXED) MeasureRowsAgain();
      // Must reach DefWindowProcW, which turns this message into WM_SIZE and WM_MOVE. Returning 0
      // would leave the header and scroll bars unadjusted after a resize.
      break;
    case WM_SIZE:
      Layout();
      // A taller or wider window lowers the furthest scroll position, so the current one is
      // clamped again.
      ScrollTo(top_, scrollX_);
      return 0;
    case WM_STYLECHANGED:
      if (wParam == static_cast<WPARAM>(GWL_STYLE) && header_) {
        LONG headerStyle = GetWindowLongW(header_, GWL_STYLE);
        headerStyle = (Style() & LVS_NOSORTHEADER) ? (headerStyle & ~HDS_BUTTONS) : (headerStyle | HDS_BUTTONS);
        SetWindowLongW(header_, GWL_STYLE, headerStyle);
        Layout();
        ResetRowHeight();
      }
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (header_) SendMessageW(header_, WM_SETFONT, wParam, lParam);
      // The header has the new font by now and may ask for another height, so it is placed before
      // the rows are measured again.
      Layout();
      ResetRowHeight();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc, paint.rcPaint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      if (backColor_ == CLR_NONE) break;
      RECT client = Client();
      HBRUSH brush = CreateSolidBrush(backColor_);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      hasFocus_ = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR notify{};
      NotifyParent(hwnd, &notify, hasFocus_ ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown(PointOf(lParam), static_cast<UINT>(wParam), message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(PointOf(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // If another window takes the capture, the press is dropped, and neither a click nor a drag
      // follows from it.
      if (reinterpret_cast<HWND>(lParam) != hwnd) pressed_ = false;
      return 0;
    case WM_RBUTTONDOWN:
      OnRightButtonDown(PointOf(lParam));
      return 0;
    case WM_RBUTTONUP:
      if (OnRightButtonUp(PointOf(lParam))) return 0;
      break;
    case WM_KEYDOWN:
      if (OnKeyDown(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      // The high word is signed and counts 120 per notch: 240 scrolls 6 rows up, -120 scrolls 3
      // rows down.
      const int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
      ScrollTo(top_ - notches * kWheelLines, scrollX_);
      return 0;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // The test of header_ keeps a notice with a null sender from matching while there is no
      // header.
      if (header && header->hwndFrom == header_ && header_) return OnHeaderNotify(header);
      break;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      // The header's owner-drawn items: the list's parent draws them.
      return SendMessageW(GetParent(hwnd), message, wParam, lParam);

    case LVM_GETBKCOLOR: return backColor_;
    case LVM_SETBKCOLOR:
      backColor_ = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTCOLOR: return textColor_;
    case LVM_SETTEXTCOLOR:
      textColor_ = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTBKCOLOR: return textBackColor_;
    case LVM_SETTEXTBKCOLOR:
      textBackColor_ = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETIMAGELIST:
      if (wParam == LVSIL_SMALL) return reinterpret_cast<LRESULT>(smallImages_);
      if (wParam == LVSIL_STATE) return reinterpret_cast<LRESULT>(stateImages_);
      if (wParam == LVSIL_NORMAL) return reinterpret_cast<LRESULT>(normalImages_);
      return 0;
    case LVM_SETIMAGELIST: {
      HIMAGELIST* slot = wParam == LVSIL_SMALL   ? &smallImages_
                         : wParam == LVSIL_STATE ? &stateImages_
                         : wParam == LVSIL_NORMAL ? &normalImages_
                                                  : nullptr;
      if (!slot) return 0;
      // The previous image list goes back to the caller and is not destroyed here. Icon sizes may
      // differ, so the row height is measured again.
      HIMAGELIST old = *slot;
      *slot = reinterpret_cast<HIMAGELIST>(lParam);
      ResetRowHeight();
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return Count();
    case LVM_GETITEMW: return GetItem(reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW: return SetItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_INSERTITEMW: return InsertItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: return DeleteAllItems();
    case LVM_GETNEXTITEM: return GetNextItem(static_cast<int>(wParam), LOWORD(lParam));
    case LVM_FINDITEMW: return FindItem(static_cast<int>(wParam), reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_GETITEMRECT: return GetItemRect(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_GETSUBITEMRECT: return GetSubItemRect(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST: return HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST: return HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_ENSUREVISIBLE: return EnsureVisible(static_cast<int>(wParam), LOWORD(lParam) != 0);
    case LVM_SCROLL: return Scroll(static_cast<int>(wParam), static_cast<int>(lParam));
    case LVM_REDRAWITEMS: {
      const int first = std::max(0, static_cast<int>(wParam));
      const int last = std::min(Count() - 1, static_cast<int>(lParam));
      for (int item = first; item <= last; ++item) InvalidateItem(item);
      return TRUE;
    }
    case LVM_UPDATE:
      InvalidateItem(static_cast<int>(wParam));
      return TRUE;
    case LVM_ARRANGE: return TRUE;
    case LVM_GETEDITCONTROL: return 0;
    case LVM_INSERTCOLUMNW: return InsertColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN: return DeleteColumn(static_cast<int>(wParam));
    case LVM_GETCOLUMNW: return GetColumn(static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW: return SetColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH: return ColumnWidth(static_cast<int>(wParam));
    // The low word is sign-extended so that the automatic widths survive: 0xFFFE must arrive in
    // SetColumnWidth as -2, not 65534.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(header_);
    case LVM_GETCOLUMNORDERARRAY:
      return SendMessageW(header_, HDM_GETORDERARRAY, wParam, lParam);
    case LVM_SETCOLUMNORDERARRAY: {
      const LRESULT done = SendMessageW(header_, HDM_SETORDERARRAY, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return done;
    }
    case LVM_GETTOPINDEX: return top_;
    case LVM_GETCOUNTPERPAGE: return CountPerPage();
    case LVM_GETORIGIN: {
      auto* origin = reinterpret_cast<POINT*>(lParam);
      if (origin) *origin = POINT{scrollX_, 0};
      return FALSE;  // report view has no origin
    }
    case LVM_SETITEMSTATE: return SetItemStateMessage(static_cast<int>(wParam), reinterpret_cast<LVITEMW*>(lParam));
    case LVM_GETITEMSTATE: {
      const int item = static_cast<int>(wParam);
      return Valid(item) ? (items_[item].state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETITEMTEXTW: return GetItemText(static_cast<int>(wParam), reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: return SetItemText(static_cast<int>(wParam), reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMCOUNT: return SetItemCount(static_cast<int>(wParam), lParam);
    case LVM_SORTITEMS: return SortItems(static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam), false);
    case LVM_SORTITEMSEX: return SortItems(static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam), true);
    case LVM_GETSELECTEDCOUNT: return SelectedCount();
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return SetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return exStyle_;
    case LVM_GETSELECTIONMARK: return selectionMark_;
    case LVM_SETSELECTIONMARK: {
      const int old = selectionMark_;
      // An index that is not a row clears the mark. The old mark is returned either way.
      selectionMark_ = Valid(static_cast<int>(lParam)) ? static_cast<int>(lParam) : -1;
      return old;
    }
    case LVM_GETSTRINGWIDTHW: {
      auto* text = reinterpret_cast<LPCWSTR>(lParam);
      return text ? TextWidth(text) : 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qc
