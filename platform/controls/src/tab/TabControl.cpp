/*
 * Handles the messages of the tab control: Handle routes them to methods that edit the item list,
 * move the selection or answer questions about geometry. Item rectangles, rows_ and tabHeight_
 * come from Layout, so edits end in Invalidate, which lays out and asks for a repaint, and the hit
 * tests and rectangle queries lay out first. Mouse and keyboard input change the selection through
 * ChangeSelection, which asks the parent, while TCM_SETCURSEL changes it without notifying. Paint
 * lays out once more and passes the state to PaintTabs.
 */
#include "TabControl.h"

#include "qc/ControlFont.h"

#include <algorithm>

#include "TabPainter.h"
#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

// The redraw styles repaint the whole control on a size change, because row breaks and the display
// frame depend on the client size.
const ControlClass kTabControlRegistration{WC_TABCONTROLW, StatefulProc<TabControl>,
                                           CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW};

constexpr int kMargin = 2;
constexpr int kButtonGap = 3;
constexpr int kFrame = 4;
constexpr int kDefaultFixedWidth = 96;

}  // namespace

TabControl::TabControl(HWND hwnd, const CREATESTRUCTW*) : hwnd_(hwnd) {}

// Read from the window on every call, so a style changed with SetWindowLong counts from the next
// layout or paint.
DWORD TabControl::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }

bool TabControl::IsButtons() const { return (Style() & TCS_BUTTONS) != 0; }

// The index is unsigned, so a caller's -1 arrives as a huge value and the one comparison rejects
// both ends of the range.
bool TabControl::IsValid(WPARAM index) const { return index < items_.size(); }

void TabControl::Invalidate() {
  Layout();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Returns the position used, or -1 for a null item or a negative index. Fields whose mask bit is
// unset keep the TabItem defaults.
LRESULT TabControl::InsertItem(WPARAM index, const TCITEMW* item) {
  if (!item || static_cast<int>(index) < 0) return -1;
  TabItem added;
  if ((item->mask & TCIF_TEXT) && item->pszText) added.text = item->pszText;
  if (item->mask & TCIF_IMAGE) added.image = item->iImage;
  if (item->mask & TCIF_PARAM) added.param = item->lParam;
  if (item->mask & TCIF_STATE) added.state = item->dwState & item->dwStateMask;
  // An index past the end appends: with 3 items, index 10 inserts at 3.
  const size_t at = std::min<size_t>(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), added);
  // With nothing selected, item 0 becomes the selection and the parent is not notified. Otherwise
  // the selection follows its item: with 2 selected, inserting at 1 or 2 makes it 3, and inserting
  // at 3 leaves it alone.
  if (selected_ < 0) {
    selected_ = 0;
  } else if (static_cast<int>(at) <= selected_) {
    ++selected_;
  }
  // An unset focus of -1 is below every insert position, so it stays unset.
  if (focused_ >= static_cast<int>(at)) ++focused_;
  Invalidate();
  return static_cast<LRESULT>(at);
}

// Deleting the selected item leaves no selection; no neighbour is chosen and the parent is not
// notified. Deleting before it shifts the index: with 3 selected, deleting 1 gives 2.
LRESULT TabControl::DeleteItem(WPARAM index) {
  if (!IsValid(index)) return FALSE;
  const int at = static_cast<int>(index);
  items_.erase(items_.begin() + at);
  if (selected_ == at) {
    selected_ = -1;
  } else if (selected_ > at) {
    --selected_;
  }
  if (focused_ == at) {
    focused_ = -1;
  } else if (focused_ > at) {
    --focused_;
  }
  Invalidate();
  return TRUE;
}

LRESULT TabControl::DeleteAllItems() {
  items_.clear();
  selected_ = focused_ = -1;
  Invalidate();
  return TRUE;
}

LRESULT TabControl::GetItem(WPARAM index, TCITEMW* item) const {
  if (!IsValid(index) || !item) return FALSE;
  const TabItem& source = items_[index];
  // The text goes into the caller's own buffer, cut to leave room for the terminator: "Settings"
  // with cchTextMax 5 becomes "Sett".
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    const size_t count = std::min<size_t>(source.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::copy_n(source.text.begin(), count, item->pszText);
    item->pszText[count] = L'\0';
  }
  if (item->mask & TCIF_IMAGE) item->iImage = source.image;
  if (item->mask & TCIF_PARAM) item->lParam = source.param;
  if (item->mask & TCIF_STATE) item->dwState = source.state & item->dwStateMask;
  return TRUE;
}

LRESULT TabControl::SetItem(WPARAM index, const TCITEMW* item) {
  if (!IsValid(index) || !item) return FALSE;
  TabItem& target = items_[index];
  // A null text with TCIF_TEXT set clears the label.
  if (item->mask & TCIF_TEXT) target.text = item->pszText ? item->pszText : L"";
  if (item->mask & TCIF_IMAGE) target.image = item->iImage;
  if (item->mask & TCIF_PARAM) target.param = item->lParam;
  if (item->mask & TCIF_STATE) {
    // Only the bits in dwStateMask change: state 0101 with mask 0011 and new bits 0010 becomes
    // 0110.
    target.state = (target.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
  }
  Invalidate();
  return TRUE;
}

// Sends no TCN_SELCHANGING or TCN_SELCHANGE and leaves focused_ as it was. The result is the
// former selection; -1 means either that there was none or that the index was invalid.
LRESULT TabControl::SetCurSel(WPARAM index) {
  if (!IsValid(index)) return -1;
  const int previous = selected_;
  selected_ = static_cast<int>(index);
  if (previous != selected_) Invalidate();
  return previous;
}

LRESULT TabControl::GetItemRect(WPARAM index, RECT* rect) {
  if (!IsValid(index) || !rect) return FALSE;
  Layout();
  *rect = items_[index].rect;
  return TRUE;
}

// Returns the first item containing the point, or -1; flags must not be null. PtInRect leaves out
// the right and bottom edges, so a point on the border of two touching tabs belongs to the right
// one.
int TabControl::ItemAt(POINT pt, UINT* flags) {
  Layout();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!PtInRect(&items_[i].rect, pt)) continue;
    *flags = TCHT_ONITEMLABEL;
    int iconWidth = 0, iconHeight = 0;
    // The icon zone runs from the tab's left edge through the padding: with padding 6 and a 16
    // pixel icon, the first 22 pixels count as icon.
    if (images_ && items_[i].image >= 0 && ImageList_GetIconSize(images_, &iconWidth, &iconHeight) &&
        pt.x < items_[i].rect.left + padding_.cx + iconWidth) {
      *flags = TCHT_ONITEMICON;
    }
    return static_cast<int>(i);
  }
  *flags = TCHT_NOWHERE;
  return -1;
}

LRESULT TabControl::HitTest(TCHITTESTINFO* info) {
  if (!info) return -1;
  return ItemAt(info->pt, &info->flags);
}

// Between the window rectangle and the display area: the rows of tabs on one
// side and a frame all round.
LRESULT TabControl::AdjustRect(bool larger, RECT* rect) {
  if (!rect) return 0;
  Layout();
  // The same distances are taken off or added back. With one row of tabs 20 high on top, span is
  // 22, so a window of (0, 0, 200, 100) gives a display area of (4, 22, 196, 96), and larger
  // reverses that.
  const int sign = larger ? -1 : 1;
  const int span = RowSpan() + kMargin;
  const int frame = IsButtons() ? 0 : kFrame;
  rect->left += sign * frame;
  rect->right -= sign * frame;
  if (Style() & TCS_BOTTOM) {
    rect->top += sign * frame;
    rect->bottom -= sign * span;
  } else {
    rect->top += sign * span;
    rect->bottom -= sign * frame;
  }
  return 0;
}

// Packs width in the low word and height in the high word. Layout runs first so that the height
// returned is the one in use, even if it was computed from the font. A zero part returns that
// dimension to automatic sizing.
LRESULT TabControl::SetItemSize(LPARAM size) {
  Layout();
  const LRESULT previous = MAKELONG(static_cast<WORD>(itemSize_.cx ? itemSize_.cx : kDefaultFixedWidth),
                                    static_cast<WORD>(tabHeight_));
  itemSize_ = SIZE{LOWORD(size), HIWORD(size)};
  Invalidate();
  return previous;
}

bool TabControl::ChangeSelection(int index) {
  // KeyDown relies on this range check when it passes selected_ - 1 or selected_ + 1 at either
  // end.
  if (index < 0 || index >= static_cast<int>(items_.size()) || index == selected_) return false;
  NMHDR header{};
  // selected_ still holds the old index here, so the parent can query the tab being left; a
  // nonzero answer refuses the change.
  if (NotifyParent(hwnd_, &header, TCN_SELCHANGING)) return false;
  // Stored before TCN_SELCHANGE is sent, so a parent that asks for the current selection in its
  // handler gets the new one.
  selected_ = index;
  focused_ = index;
  Invalidate();
  NMHDR changed{};
  NotifyParent(hwnd_, &changed, TCN_SELCHANGE);
  return true;
}

void TabControl::ButtonDown(LPARAM lParam) {
  UINT flags = 0;
  const int index = ItemAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
  if (index < 0) return;
  // SetFocus delivers WM_SETFOCUS before it returns, so hasFocus_ is already up to date when the
  // selection changes.
  if (!(Style() & TCS_FOCUSNEVER) && GetFocus() != hwnd_) SetFocus(hwnd_);
  ChangeSelection(index);
}

void TabControl::KeyDown(WPARAM key) {
  NMTCKEYDOWN down{};
  down.wVKey = static_cast<WORD>(key);
  // The parent hears of the key even when there are no tabs. The count is read afterwards, so it
  // includes changes made by the parent's handler.
  NotifyParent(hwnd_, &down.hdr, TCN_KEYDOWN);
  const int count = static_cast<int>(items_.size());
  if (count == 0) return;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_LEFT: ChangeSelection(selected_ - 1); break;
    case VK_RIGHT: ChangeSelection(selected_ + 1); break;
    case VK_HOME: ChangeSelection(0); break;
    case VK_END: ChangeSelection(count - 1); break;
    case VK_TAB:
      // Wraps both ways: with 4 tabs, going forward from 3 gives 4 % 4 = 0, and going back from 0
      // gives 3 % 4 = 3. Adding count - 1 instead of subtracting 1 keeps the dividend from going
      // negative.
      if (control) ChangeSelection(((selected_ < 0 ? 0 : selected_) + (shift ? count - 1 : 1)) % count);
      break;
    default: break;
  }
}

// A height set by TCM_SETITEMSIZE wins. Otherwise a 16 pixel font and icon with vertical padding 3
// give 16 + 6 + 3 = 25.
int TabControl::TabHeight() {
  if (itemSize_.cy > 0) return itemSize_.cy;
  const TEXTMETRICW metrics = FontMetrics(hwnd_, font_);
  int iconWidth = 0, iconHeight = 0;
  if (images_) ImageList_GetIconSize(images_, &iconWidth, &iconHeight);
  return std::max<int>(metrics.tmHeight, iconHeight) + 2 * padding_.cy + 3;
}

// The dc must already have the control's font selected, as Layout arranges. Owner-drawn tabs with
// no set width fall through to text measurement.
int TabControl::ItemWidth(HDC dc, const TabItem& item) const {
  if ((Style() & TCS_FIXEDWIDTH) || (Style() & TCS_OWNERDRAWFIXED)) {
    if (itemSize_.cx > 0) return itemSize_.cx;
    if (Style() & TCS_FIXEDWIDTH) return kDefaultFixedWidth;
  }
  SIZE text{};
  GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text);
  // Text 40 wide, padding 6 and a 16 pixel icon give 40 + 12 + 16 + 6 = 74. A negative
  // minTabWidth_ means no minimum.
  int width = text.cx + 2 * padding_.cx;
  int iconWidth = 0, iconHeight = 0;
  if (images_ && item.image >= 0 && ImageList_GetIconSize(images_, &iconWidth, &iconHeight)) {
    width += iconWidth + padding_.cx;
  }
  return std::max(width, minTabWidth_ >= 0 ? minTabWidth_ : 0);
}

// Uses rows_ and tabHeight_ from the last Layout, so call that first.
int TabControl::RowSpan() const { return rows_ * (tabHeight_ + (IsButtons() ? kButtonGap : 0)); }

// Places the items in rows from the left; a multi-line control starts a new
// row where the next item would not fit.
void TabControl::Layout() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  tabHeight_ = TabHeight();
  const int rowStep = tabHeight_ + (IsButtons() ? kButtonGap : 0);
  const int gap = IsButtons() ? kButtonGap : 0;
  const bool multiline = (Style() & TCS_MULTILINE) != 0;
  const HDC dc = GetDC(hwnd_);
  const HGDIOBJ old = SelectObject(dc, FontOrDefault(font_));
  int x = kMargin, row = 0;
  for (TabItem& item : items_) {
    const int width = ItemWidth(dc, item);
    // Testing x > kMargin keeps an item wider than the client on the row it starts, instead of
    // leaving an empty row before it.
    if (multiline && x > kMargin && x + width > client.right - kMargin) {
      x = kMargin;
      ++row;
    }
    item.row = row;
    item.rect = RECT{x, 0, x + width, 0};
    x += width + gap;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  // At least 1 even with no items, so the display area keeps room for a row.
  rows_ = row + 1;
  const bool bottom = (Style() & TCS_BOTTOM) != 0;
  for (TabItem& item : items_) {
    // Bottom tabs stack upwards from row 0: in a client 200 high with a row step of 20, row 0
    // starts at 178 and row 1 at 158.
    const int top = bottom ? client.bottom - kMargin - (item.row + 1) * rowStep : kMargin + item.row * rowStep;
    item.rect.top = top;
    item.rect.bottom = top + tabHeight_;
  }
}

void TabControl::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd_, &paint);
  Layout();
  RECT display{};
  GetClientRect(hwnd_, &display);
  if (Style() & TCS_BOTTOM) {
    display.bottom -= RowSpan() + kMargin;
  } else {
    display.top += RowSpan() + kMargin;
  }
  // The font stays selected while PaintTabs draws, since the painter selects none itself.
  const HGDIOBJ old = SelectObject(dc, FontOrDefault(font_));
  PaintTabs(hwnd_, dc, TabLook{Style(), &items_, selected_, hasFocus_, images_, display});
  SelectObject(dc, old);
  EndPaint(hwnd_, &paint);
}

LRESULT TabControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TCM_INSERTITEMW: return InsertItem(wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_DELETEITEM: return DeleteItem(wParam);
    case TCM_DELETEALLITEMS: return DeleteAllItems();
    case TCM_GETITEMW: return GetItem(wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW: return SetItem(wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
    case TCM_GETCURSEL: return selected_;
    case TCM_SETCURSEL: return SetCurSel(wParam);
    case TCM_GETCURFOCUS: return focused_ >= 0 ? focused_ : selected_;
    case TCM_SETCURFOCUS:
      // Buttons can hold the focus apart from the selection, so only focused_ moves; for tabs the
      // request is a selection change that the parent may refuse.
      if (IsButtons()) {
        if (IsValid(wParam)) focused_ = static_cast<int>(wParam);
      } else {
        ChangeSelection(static_cast<int>(wParam));
      }
      return 0;
    case TCM_GETITEMRECT: return GetItemRect(wParam, reinterpret_cast<RECT*>(lParam));
    case TCM_HITTEST: return HitTest(reinterpret_cast<TCHITTESTINFO*>(lParam));
    case TCM_ADJUSTRECT: return AdjustRect(wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TCM_SETIMAGELIST: {
      const HIMAGELIST previous = images_;
      images_ = reinterpret_cast<HIMAGELIST>(lParam);
      Invalidate();
      return reinterpret_cast<LRESULT>(previous);
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(images_);
    case TCM_SETITEMSIZE: return SetItemSize(lParam);
    case TCM_SETPADDING:
      padding_ = SIZE{LOWORD(lParam), HIWORD(lParam)};
      Invalidate();
      return 0;
    case TCM_SETMINTABWIDTH: {
      const int previous = minTabWidth_;
      minTabWidth_ = static_cast<int>(lParam);
      Invalidate();
      return previous;
    }
    case TCM_GETROWCOUNT: Layout(); return rows_;
    case TCM_SETITEMEXTRA: return items_.empty() ? TRUE : FALSE;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      // Without the redraw flag the new font takes effect at the next layout.
      if (lParam) Invalidate();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_LBUTTONDOWN: ButtonDown(lParam); return 0;
    case WM_LBUTTONUP: {
      NMHDR header{};
      UINT flags = 0;
      if (ItemAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags) >= 0) {
        NotifyParent(hwnd, &header, NM_CLICK);
      }
      return 0;
    }
    case WM_KEYDOWN: KeyDown(wParam); return 0;
    // Asks the dialog manager to leave the arrow keys to KeyDown instead of moving between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      hasFocus_ = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SIZE: Invalidate(); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    // Reports the background as erased because PaintTabs fills the whole client area, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace qc
