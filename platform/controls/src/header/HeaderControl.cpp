/*
 * Keeps a row of column headers and turns window messages into edits, drags and painting. Columns
 * live in items_ by index, while order_ lists those indexes from left to right; positions are
 * summed from the widths on demand, so the two vectors must agree after each insert, delete or
 * reorder. A button press starts a divider drag or a button press, mouse moves update it, and
 * EndDrag closes it on release, Escape or lost capture. Width changes go through SetItem, where
 * the parent can refuse them. Parent notifications run in the middle of these steps and may change
 * the columns, which is why indexes are tested again afterwards.
 */
#include "header/HeaderControl.h"

#include "qc/ControlFont.h"

#include <algorithm>

#include "qc/ControlClass.h"
#include "qc/ControlNotify.h"

namespace qc {
namespace {

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK; without it OnDoubleClick would not be
// reached by mouse input.
const ControlClass kHeaderControlRegistration{WC_HEADERW, StatefulProc<HeaderControl>, CS_DBLCLKS | CS_PARENTDC};

// How far either side of a divider the pointer grabs it.
constexpr int kDividerGrab = 4;
constexpr int kTextMargin = 6;

// The casts through short keep the sign. With the mouse captured, a pointer left of the window
// sends 0xFFFB, which must become -5 and not 65531.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

HeaderControl::HeaderControl(HWND hwnd, const CREATESTRUCTW*) : hwnd_(hwnd) {}

DWORD HeaderControl::Style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }

int HeaderControl::Height() const {
  const TEXTMETRICW metrics = FontMetrics(hwnd_, font_);
  return metrics.tmHeight + 6;
}

// Returns -1 when the index is not in order_. DeleteItem and SetOrder add the result to begin()
// directly, so they depend on the index being present.
int HeaderControl::PositionOf(int index) const {
  auto found = std::find(order_.begin(), order_.end(), index);
  return found == order_.end() ? -1 : static_cast<int>(found - order_.begin());
}

// Adds up the widths shown before the item. With order {2, 0, 1} and widths 50, 60, 70 for items
// 0, 1, 2, item 0 spans 70 to 120. The index must be valid, since items_ is read unchecked.
RECT HeaderControl::ItemRect(int index) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  int left = 0;
  for (int shown : order_) {
    if (shown == index) break;
    left += items_[shown].width;
  }
  return RECT{left, 0, left + items_[index].width, client.bottom};
}

int HeaderControl::DividerAt(POINT point) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (point.y < 0 || point.y >= client.bottom) return -1;
  int right = 0;
  // Later matches overwrite earlier ones, so the rightmost divider in reach wins. With columns 100
  // and 3 wide, x = 101 is near both 100 and 103 and picks the second, so a very narrow column can
  // still be widened.
  int best = -1;
  for (int shown : order_) {
    right += items_[shown].width;
    // A hidden (zero-width) column is never grabbed: it stays hidden.
    if (items_[shown].width > 0 && point.x >= right - kDividerGrab && point.x < right + kDividerGrab) best = shown;
  }
  return best;
}

int HeaderControl::ItemAt(POINT point) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (point.y < 0 || point.y >= client.bottom) return -1;
  int left = 0;
  for (int shown : order_) {
    const int right = left + items_[shown].width;
    // The right edge is excluded, so a shared edge belongs to the next column and a zero-width
    // column never matches.
    if (point.x >= left && point.x < right) return shown;
    left = right;
  }
  return -1;
}

UINT HeaderControl::HitTest(POINT point, int* item) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  *item = -1;
  UINT flags = 0;
  if (point.x < client.left) flags |= HHT_TOLEFT;
  if (point.x >= client.right) flags |= HHT_TORIGHT;
  if (point.y < client.top) flags |= HHT_ABOVE;
  if (point.y >= client.bottom) flags |= HHT_BELOW;
  if (flags) return flags;
  // Dividers are tried first because their grab zone overlaps the column faces; testing items
  // first would hide them. A failed search leaves -1 in *item.
  if ((*item = DividerAt(point)) >= 0) return HHT_ONDIVIDER;
  if ((*item = ItemAt(point)) >= 0) return HHT_ONHEADER;
  return HHT_NOWHERE;
}

// Copies only the fields named in the mask. Negative widths become 0, null text becomes empty, and
// the text-callback marker leaves the old text alone. HDI_ORDER is left to the callers, as the
// order is not part of an Item.
void HeaderControl::ApplyItem(Item& target, const HDITEMW& source) {
  if (source.mask & HDI_WIDTH) target.width = std::max(0, source.cxy);
  if ((source.mask & HDI_TEXT) && source.pszText != LPSTR_TEXTCALLBACKW) {
    target.text = source.pszText ? source.pszText : L"";
  }
  if (source.mask & HDI_FORMAT) target.format = source.fmt;
  if (source.mask & HDI_LPARAM) target.lParam = source.lParam;
  if (source.mask & HDI_BITMAP) target.bitmap = source.hbm;
  if (source.mask & HDI_IMAGE) target.image = source.iImage;
}

int HeaderControl::InsertItem(int index, const HDITEMW* item) {
  if (!item || index < 0) return -1;
  index = std::min(index, Count());
  Item added;
  ApplyItem(added, *item);
  items_.insert(items_.begin() + index, added);
  // Renumbers the old entries before the new index joins order_; afterwards the new entry would be
  // bumped too. Inserting index 1 into order {1, 0} first gives {2, 0}, then {2, 1, 0} at position
  // 1.
  for (int& shown : order_) {
    if (shown >= index) ++shown;
  }
  int position = (item->mask & HDI_ORDER) ? item->iOrder : index;
  position = std::clamp(position, 0, static_cast<int>(order_.size()));
  order_.insert(order_.begin() + position, index);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return index;
}

BOOL HeaderControl::DeleteItem(int index) {
  if (!Valid(index)) return FALSE;
  items_.erase(items_.begin() + index);
  // PositionOf searches order_ alone, so it still works with items_ already shortened. It must run
  // before the renumbering, which could create a second entry equal to index. Deleting 0 from {2,
  // 0, 1} leaves {2, 1}, then {1, 0}.
  order_.erase(order_.begin() + PositionOf(index));
  for (int& shown : order_) {
    if (shown > index) --shown;
  }
  if (dragItem_ == index) EndDrag(false);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

BOOL HeaderControl::GetItem(int index, HDITEMW* item) const {
  if (!item || !Valid(index)) return FALSE;
  const Item& source = items_[index];
  if (item->mask & HDI_WIDTH) item->cxy = source.width;
  if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
    // One place is kept for the terminator: cchTextMax of 4 copies at most 3 characters.
    const size_t length = std::min(source.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::copy_n(source.text.c_str(), length, item->pszText);
    item->pszText[length] = L'\0';
  }
  if (item->mask & HDI_FORMAT) item->fmt = source.format;
  if (item->mask & HDI_LPARAM) item->lParam = source.lParam;
  if (item->mask & HDI_BITMAP) item->hbm = source.bitmap;
  if (item->mask & HDI_IMAGE) item->iImage = source.image;
  if (item->mask & HDI_ORDER) item->iOrder = PositionOf(index);
  return TRUE;
}

// Returns the parent's answer. SetItem and OnButtonDown take nonzero as a refusal; other callers
// ignore it. `item` may be null for codes that carry no item data.
LRESULT HeaderControl::NotifyItem(UINT code, int index, HDITEMW* item) {
  NMHEADERW notify{};
  notify.iItem = index;
  notify.iButton = 0;
  notify.pitem = item;
  return NotifyParent(hwnd_, &notify.hdr, code);
}

BOOL HeaderControl::SetItem(int index, const HDITEMW* item) {
  if (!item || !Valid(index)) return FALSE;
  // The parent is handed a copy, so fields it overwrites do not change what ApplyItem stores.
  HDITEMW change = *item;
  if (NotifyItem(HDN_ITEMCHANGINGW, index, &change)) return FALSE;
  // The parent may have deleted columns while handling the notification.
  if (!Valid(index)) return FALSE;
  ApplyItem(items_[index], *item);
  if (item->mask & HDI_ORDER) SetOrder(index, item->iOrder);
  InvalidateRect(hwnd_, nullptr, TRUE);
  NotifyItem(HDN_ITEMCHANGEDW, index, &change);
  return TRUE;
}

// The position counts with the item already taken out: moving 0 to position 2 in {0, 1, 2} leaves
// {1, 2}, then gives {1, 2, 0}. Clamping after the erase keeps the insert within the shorter
// vector.
void HeaderControl::SetOrder(int index, int position) {
  order_.erase(order_.begin() + PositionOf(index));
  position = std::clamp(position, 0, static_cast<int>(order_.size()));
  order_.insert(order_.begin() + position, index);
}

bool HeaderControl::ChangeWidth(int index, int width) {
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  return SetItem(index, &item);
}

// Only fills in the WINDOWPOS and moves the top of the caller's rectangle down; placing the window
// is up to the caller. A hidden header gets height 0 and takes no space.
BOOL HeaderControl::Layout(HDLAYOUT* layout) const {
  if (!layout || !layout->prc || !layout->pwpos) return FALSE;
  RECT* area = layout->prc;
  const int height = (Style() & HDS_HIDDEN) ? 0 : Height();
  WINDOWPOS* pos = layout->pwpos;
  pos->hwnd = hwnd_;
  pos->hwndInsertAfter = nullptr;
  pos->x = area->left;
  pos->y = area->top;
  pos->cx = area->right - area->left;
  pos->cy = height;
  pos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
  area->top += height;
  return TRUE;
}

BOOL HeaderControl::GetOrderArray(int count, int* order) const {
  if (!order || count != Count()) return FALSE;
  std::copy(order_.begin(), order_.end(), order);
  return TRUE;
}

BOOL HeaderControl::SetOrderArray(int count, const int* order) {
  if (!order || count != Count()) return FALSE;
  std::vector<int> proposed(order, order + count);
  // Sorted, a valid order must read 0, 1, 2 and so on, which catches duplicates and out-of-range
  // values together: {0, 2, 2} fails at i = 1. Other methods index items_ with these entries
  // unchecked.
  std::vector<int> sorted = proposed;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < count; ++i) {
    if (sorted[i] != i) return FALSE;  // not a permutation of the items
  }
  order_ = std::move(proposed);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

// ---- Mouse ----------------------------------------------------------------------

void HeaderControl::OnButtonDown(POINT point) {
  if (drag_ != Drag::None) EndDrag(false);
  const int divider = DividerAt(point);
  if (divider >= 0) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = items_[divider].width;
    if (NotifyItem(HDN_BEGINTRACKW, divider, &item) || !Valid(divider)) return;
    drag_ = Drag::Divider;
    dragItem_ = divider;
    // Remembers how far from the divider the pointer grabbed it, so the column does not jump. For
    // a column starting at 0 and 100 wide, grabbing at 102 stores 2, and moving to 112 gives width
    // 110.
    dragOffset_ = point.x - ItemRect(divider).right;
    trackWidth_ = items_[divider].width;
    // Kept apart from trackWidth_ so that a cancelled drag can restore it.
    startWidth_ = trackWidth_;
    SetCapture(hwnd_);
    return;
  }
  const int pressed = ItemAt(point);
  if (pressed < 0 || !(Style() & HDS_BUTTONS)) return;
  drag_ = Drag::Press;
  dragItem_ = pressed;
  pressInside_ = true;
  SetCapture(hwnd_);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void HeaderControl::TrackTo(POINT point) {
  const int width = std::max(0, point.x - dragOffset_ - ItemRect(dragItem_).left);
  if (width == trackWidth_) return;
  trackWidth_ = width;
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  NotifyItem(HDN_TRACKW, dragItem_, &item);
  // drag_ is tested again because the parent's HDN_TRACKW handler may have ended the drag. Without
  // HDS_FULLDRAG the column keeps its width until EndDrag.
  if (drag_ == Drag::Divider && (Style() & HDS_FULLDRAG)) ChangeWidth(dragItem_, width);
}

void HeaderControl::OnMouseMove(POINT point) {
  if (drag_ == Drag::Divider) {
    TrackTo(point);
  } else if (drag_ == Drag::Press) {
    const bool inside = ItemAt(point) == dragItem_;
    // Repaints only when the pointer crosses the pressed item's edge, not on each move.
    if (inside != pressInside_) {
      pressInside_ = inside;
      InvalidateRect(hwnd_, nullptr, FALSE);
    }
  }
}

void HeaderControl::OnButtonUp(POINT point) {
  // The release point counts as the last move. Notifications sent from here may end the drag, in
  // which case EndDrag finds Drag::None and sends nothing.
  if (drag_ == Drag::Divider) TrackTo(point);
  if (drag_ == Drag::Press) pressInside_ = ItemAt(point) == dragItem_;
  EndDrag(true);
}

// Ends a divider drag or a press; `commit` applies the width or reports the click.
void HeaderControl::EndDrag(bool commit) {
  // The state is copied and cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once.
  // That handler would otherwise call EndDrag(false) and cancel the drag being committed.
  const Drag drag = drag_;
  const int item = dragItem_;
  drag_ = Drag::None;
  dragItem_ = -1;
  if (GetCapture() == hwnd_) ReleaseCapture();
  if (drag == Drag::Divider && Valid(item)) {
    HDITEMW change{};
    change.mask = HDI_WIDTH;
    // A drag from 80 to 120 reports 120 when committed and 80 when cancelled. After a full drag
    // the column often has the committed width already, so no further change is sent.
    const int width = commit ? trackWidth_ : startWidth_;
    change.cxy = width;
    NotifyItem(HDN_ENDTRACKW, item, &change);
    // A cancelled full drag puts back the width it had changed on the way.
    if (Valid(item) && width != items_[item].width) ChangeWidth(item, width);
  } else if (drag == Drag::Press) {
    InvalidateRect(hwnd_, nullptr, FALSE);
    if (commit && pressInside_ && Valid(item)) NotifyItem(HDN_ITEMCLICKW, item, nullptr);
  }
}

void HeaderControl::OnDoubleClick(POINT point) {
  const int divider = DividerAt(point);
  if (divider >= 0) {
    NotifyItem(HDN_DIVIDERDBLCLICKW, divider, nullptr);
    return;
  }
  const int item = ItemAt(point);
  if (item >= 0) NotifyItem(HDN_ITEMDBLCLICKW, item, nullptr);
}

bool HeaderControl::OnSetCursor() {
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(hwnd_, &point);
  // During a divider drag the sizing cursor stays even when the pointer strays from the divider.
  // Returning false lets DefWindowProcW choose the cursor.
  if (drag_ != Drag::Divider && DividerAt(point) < 0) return false;
  SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
  return true;
}

// ---- Painting -------------------------------------------------------------------

void HeaderControl::DrawSortArrow(HDC dc, const RECT& rect, bool up) {
  const int centerX = rect.right - 10;
  const int centerY = (rect.top + rect.bottom) / 2;
  HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
  for (int row = 0; row < 4; ++row) {
    // Rows are 1, 3, 5 and 7 pixels wide from the top for an up arrow, and the reverse for a down
    // arrow.
    const int half = up ? row : 3 - row;
    RECT line{centerX - half, centerY - 2 + row, centerX + half + 1, centerY - 1 + row};
    FillRect(dc, &line, shadow);
  }
}

void HeaderControl::DrawItemFace(HDC dc, int index, const RECT& rect, bool pressed) {
  const Item& item = items_[index];
  RECT face = rect;
  FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
  if (pressed) {
    DrawEdge(dc, &face, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
  } else {
    DrawEdge(dc, &face, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  RECT content{rect.left + kTextMargin, rect.top + 2, rect.right - kTextMargin, rect.bottom - 2};
  if (pressed) OffsetRect(&content, 1, 1);
  if ((item.format & HDF_IMAGE) && images_ && item.image >= 0) {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(images_, &width, &height);
    const int top = (content.top + content.bottom - height) / 2;
    ImageList_Draw(images_, item.image, dc, content.left, top, ILD_TRANSPARENT);
    content.left += width + kTextMargin;
  }
  const bool sorted = item.format & (HDF_SORTUP | HDF_SORTDOWN);
  if (sorted) {
    DrawSortArrow(dc, rect, item.format & HDF_SORTUP);
    // Text now ends 18 pixels from the right edge, counting the margin, which clears the arrow,
    // whose widest row starts 13 pixels from it.
    content.right -= 12;
  }
  if (!(item.format & HDF_STRING) || content.right <= content.left) return;
  UINT align = DT_LEFT;
  if ((item.format & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
  if ((item.format & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd_) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, item.text.c_str(), -1, &content, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void HeaderControl::PaintItem(HDC dc, int index, const RECT& rect) {
  const bool pressed = drag_ == Drag::Press && dragItem_ == index && pressInside_;
  // For an owner-drawn column the parent paints everything, face and edge included; DrawItemFace
  // is not called.
  if (items_[index].format & HDF_OWNERDRAW) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_HEADER;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    draw.itemID = static_cast<UINT>(index);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = pressed ? ODS_SELECTED : 0;
    draw.hwndItem = hwnd_;
    draw.hDC = dc;
    draw.rcItem = rect;
    draw.itemData = static_cast<ULONG_PTR>(items_[index].lParam);
    SendMessageW(GetParent(hwnd_), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    return;
  }
  DrawItemFace(dc, index, rect, pressed);
}

void HeaderControl::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  HGDIOBJ oldFont = SelectObject(dc, FontOrDefault(font_));
  RECT client{};
  GetClientRect(hwnd_, &client);
  NMCUSTOMDRAW draw{};
  draw.dwDrawStage = CDDS_PREPAINT;
  draw.hdc = dc;
  draw.rc = client;
  const LRESULT answer = NotifyParent(hwnd_, &draw.hdr, NM_CUSTOMDRAW);
  if (!(answer & CDRF_SKIPDEFAULT)) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    int right = 0;
    // Walks a copy because draw notifications let the parent change order_, which would invalidate
    // the loop's iterators. An index that no longer exists ends the loop.
    for (int index : std::vector<int>(order_)) {
      if (!Valid(index)) break;
      const RECT rect = ItemRect(index);
      right = std::max(right, static_cast<int>(rect.right));
      // Hidden columns are skipped before the item notification, so the parent is not asked about
      // them.
      if (rect.right <= rect.left) continue;
      LRESULT itemAnswer = CDRF_DODEFAULT;
      if (answer & CDRF_NOTIFYITEMDRAW) {
        NMCUSTOMDRAW item{};
        item.dwDrawStage = CDDS_ITEMPREPAINT;
        item.hdc = dc;
        item.rc = rect;
        item.dwItemSpec = static_cast<DWORD_PTR>(index);
        item.lItemlParam = items_[index].lParam;
        itemAnswer = NotifyParent(hwnd_, &item.hdr, NM_CUSTOMDRAW);
      }
      if (!(itemAnswer & CDRF_SKIPDEFAULT) && Valid(index)) PaintItem(dc, index, rect);
    }
    // Fills the space right of the last column with a blank raised face, so the bar reaches the
    // window's edge.
    RECT rest{right, client.top, client.right, client.bottom};
    if (rest.right > rest.left) DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd_, &paint);
}

LRESULT HeaderControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case HDM_GETITEMCOUNT:
      return Count();
    case HDM_INSERTITEMW:
      return InsertItem(static_cast<int>(wParam), reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_DELETEITEM:
      return DeleteItem(static_cast<int>(wParam));
    case HDM_GETITEMW:
      return GetItem(static_cast<int>(wParam), reinterpret_cast<HDITEMW*>(lParam));
    case HDM_SETITEMW:
      return SetItem(static_cast<int>(wParam), reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_LAYOUT:
      return Layout(reinterpret_cast<HDLAYOUT*>(lParam));
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->flags = HitTest(info->pt, &info->iItem);
      return info->iItem;
    }
    case HDM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !Valid(static_cast<int>(wParam))) return FALSE;
      *rect = ItemRect(static_cast<int>(wParam));
      return TRUE;
    }
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = images_;
      images_ = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The previous list goes back to the caller and is not destroyed here.
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(images_);
    case HDM_ORDERTOINDEX: {
      const int position = static_cast<int>(wParam);
      // A position out of range is returned unchanged instead of reading past order_.
      return position >= 0 && position < Count() ? order_[position] : static_cast<int>(wParam);
    }
    case HDM_GETORDERARRAY:
      return GetOrderArray(static_cast<int>(wParam), reinterpret_cast<int*>(lParam));
    case HDM_SETORDERARRAY:
      return SetOrderArray(static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase is done, since Paint fills the background itself; erasing first would
      // flicker.
      return 1;
    case WM_LBUTTONDOWN:
      OnButtonDown(PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(PointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(PointOf(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the drag, because the button release may then
      // never arrive here.
      if (drag_ != Drag::None && reinterpret_cast<HWND>(lParam) != hwnd) EndDrag(false);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && drag_ != Drag::None) EndDrag(false);
      return 0;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace qc
