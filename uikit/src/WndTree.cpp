#include "WndTree.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "MemDCEx.h"

namespace {

const COLORREF kHotColor = RGB(174, 220, 252);

bool Intersects(const CRect& a, const CRect& b) {
  CRect common;
  return common.IntersectRect(&a, &b) != FALSE;
}

}  // namespace

IMPLEMENT_DYNAMIC(CWndTree, CWnd)

BEGIN_MESSAGE_MAP(CWndTree, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CWndTree::CWndTree() : m_crBk(::GetSysColor(COLOR_WINDOW)), m_crText(::GetSysColor(COLOR_WINDOWTEXT)) {
  m_root.SetState(TVIS_EXPANDED);
  m_hMeasureDC = ::CreateCompatibleDC(nullptr);
}

CWndTree::~CWndTree() {
  m_root.DeleteChildren();
  if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
  if (m_hMeasureDC) ::DeleteDC(m_hMeasureDC);
}

// ---- Handles ------------------------------------------------------------------------

CWndTreeItem* CWndTree::ItemOf(HTREEITEM item) const {
  if (IsRootHandle(item) || item == TVI_FIRST || item == TVI_LAST || item == TVI_SORT) return nullptr;
  return CWndTreeItem::FromHandle(item);
}

CWndTreeItem* CWndTree::ParentOf(HTREEITEM parent) const {
  return IsRootHandle(parent) ? const_cast<CWndTreeItem*>(&m_root) : ItemOf(parent);
}

// ---- Visible order --------------------------------------------------------------------

CWndTreeItem* CWndTree::NextVisible(const CWndTreeItem* item) const {
  if (!item) return nullptr;
  if (item->IsExpanded() && item->HasChildren()) return item->GetFirstChild();
  for (const CWndTreeItem* up = item; up && up != &m_root; up = up->GetParent()) {
    if (up->GetNextSibling()) return up->GetNextSibling();
  }
  return nullptr;
}

CWndTreeItem* CWndTree::PrevVisible(const CWndTreeItem* item) const {
  if (!item) return nullptr;
  if (CWndTreeItem* previous = item->GetPrevSibling()) {
    while (previous->IsExpanded() && previous->HasChildren()) previous = previous->GetLastChild();
    return previous;
  }
  CWndTreeItem* parent = item->GetParent();
  return parent == &m_root ? nullptr : parent;
}

int CWndTree::IndexOf(const CWndTreeItem* item) const {
  if (!item) return -1;
  int index = 0;
  for (const CWndTreeItem* node = item; node != &m_root; node = node->GetParent()) {
    const CWndTreeItem* parent = node->GetParent();
    if (!parent || !parent->IsExpanded()) return -1;
    for (const CWndTreeItem* sibling = node->GetPrevSibling(); sibling; sibling = sibling->GetPrevSibling()) {
      index += sibling->GetVisibleRows();
    }
    if (parent != &m_root) ++index;
  }
  return index;
}

CWndTreeItem* CWndTree::ItemAt(int index) const {
  if (index < 0 || index >= TotalRows()) return nullptr;
  CWndTreeItem* child = m_root.GetFirstChild();
  while (child) {
    if (index < child->GetVisibleRows()) {
      if (index == 0) return child;
      --index;
      child = child->GetFirstChild();
    } else {
      index -= child->GetVisibleRows();
      child = child->GetNextSibling();
    }
  }
  return nullptr;
}

CWndTreeItem* CWndTree::MoveBy(CWndTreeItem* item, int delta) const {
  if (delta == 1) return NextVisible(item);
  if (delta == -1) return PrevVisible(item);
  const int index = IndexOf(item);
  return index < 0 ? nullptr : ItemAt(index + delta);
}

BOOL CWndTree::IsInSubtree(const CWndTreeItem* item, const CWndTreeItem* top) const {
  for (; item; item = item->GetParent()) {
    if (item == top) return TRUE;
  }
  return FALSE;
}

HTREEITEM CWndTree::GetNextVisibleItem(HTREEITEM item) {
  CWndTreeItem* from = item ? ItemOf(item) : FirstTopLevel();
  CWndTreeItem* next = NextVisible(from);
  return next && IsItemVisible(Handle(next)) ? Handle(next) : nullptr;
}

HTREEITEM CWndTree::GetLastVisibleItem() const {
  CWndTreeItem* item = m_root.GetLastChild();
  while (item && item->IsExpanded() && item->HasChildren()) item = item->GetLastChild();
  return Handle(item);
}

HTREEITEM CWndTree::FindLongestTextItem(HTREEITEM first, HTREEITEM end) const {
  const CWndTreeItem* endItem = ItemOf(end);
  CWndTreeItem* best = nullptr;
  for (CWndTreeItem* item = IsRootHandle(first) ? FirstTopLevel() : ItemOf(first); item && item != endItem;
       item = NextVisible(item)) {
    if (!best) {
      best = item;
      continue;
    }
    const CString& text = item->GetText();
    const CString& bestText = best->GetText();
    if (text.GetLength() > bestText.GetLength() ||
        (text.GetLength() == bestText.GetLength() && text.Compare(bestText) > 0)) {
      best = item;
    }
  }
  return Handle(best);
}

// ---- Notifications ------------------------------------------------------------------------

LRESULT CWndTree::Notify(NMHDR* header, UINT code) {
  if (!m_bRedraw || !m_hWnd) return 0;
  header->hwndFrom = m_hWnd;
  header->idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
  header->code = code;
  HWND parent = ::GetParent(m_hWnd);
  return parent ? ::SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

LRESULT CWndTree::NotifyTreeView(UINT code, UINT action, const TVITEMW& oldItem, const TVITEMW& newItem) {
  NMTREEVIEWW record{};
  record.action = action;
  record.itemOld = oldItem;
  record.itemNew = newItem;
  return Notify(&record.hdr, code);
}

void CWndTree::NotifyPlain(UINT code) {
  NMHDR header{};
  Notify(&header, code);
}

TVITEMW CWndTree::NotifyRecord(CWndTreeItem* item, UINT mask) const {
  TVITEMW record{};
  if (!item) return record;
  record.mask = mask;
  record.hItem = Handle(item);
  record.state = item->GetState();
  record.iImage = item->GetImage();
  record.iSelectedImage = item->GetSelectedImage();
  record.cChildren = item->GetChildCount();
  record.lParam = item->GetData();
  return record;
}

// ---- Items ------------------------------------------------------------------------------------

HTREEITEM CWndTree::InsertItem(LPTVINSERTSTRUCTW insert) {
  if (!insert) return nullptr;
  CWndTreeItem* parent = ParentOf(insert->hParent);
  if (!parent) return nullptr;
  const TVITEMW& source = insert->item;
  auto* item = new CWndTreeItem;
  if (source.mask & TVIF_TEXT) item->SetText(source.pszText == LPSTR_TEXTCALLBACKW ? nullptr : source.pszText);
  if (source.mask & TVIF_IMAGE) item->SetImage(source.iImage);
  if (source.mask & TVIF_SELECTEDIMAGE) item->SetSelectedImage(source.iSelectedImage);
  if (source.mask & TVIF_STATE) {
    item->SetState(source.state & source.stateMask);
    const UINT given = source.state & source.stateMask & TVIS_STATEIMAGEMASK;
    if (given) item->SetState((item->GetState() & ~TVIS_STATEIMAGEMASK) | (given == 0x2000 ? 0x2000u : 0x1000u));
  }
  if (source.mask & TVIF_PARAM) item->SetData(source.lParam);

  HTREEITEM after = insert->hInsertAfter;
  CWndTreeItem* previous = parent->GetLastChild();
  if (after == TVI_FIRST) {
    previous = nullptr;
  } else if (after && after != TVI_LAST && after != Handle(parent)) {
    CWndTreeItem* sibling = ItemOf(after);
    if (sibling && sibling->GetParent() == parent) previous = sibling;
  }
  item->LinkUnder(parent, previous);

  ++m_nCount;
  item->SetFont(m_hFont);
  item->SetBkColor(m_crBk);
  item->SetTextColor(m_crText);
  if (m_hWnd && (GetStyle() & TVS_CHECKBOXES)) item->SetState(0x1000);

  if (!m_pFirstVisible) SetFirstVisible(item->Handle());
  if (parent->IsExpanded()) UpdateVScroll();
  if (parent == &m_root && (!m_pWidest || LabelRight(item) > LabelRight(m_pWidest))) {
    m_pWidest = item;
    UpdateHScroll();
  }
  return item->Handle();
}

HTREEITEM CWndTree::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM insertAfter) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = insertAfter;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  return InsertItem(&insert);
}

BOOL CWndTree::DeleteItem(HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  const bool clear = IsRootHandle(handle) || (item && item == FirstTopLevel());
  if (!clear && (!item || !item->GetParent())) return FALSE;
  const TVITEMW deleted = NotifyRecord(clear ? FirstTopLevel() : item, TVIF_HANDLE | TVIF_STATE | TVIF_IMAGE |
                                                                          TVIF_SELECTEDIMAGE | TVIF_PARAM |
                                                                          TVIF_CHILDREN);
  bool parentExpanded = false;
  bool widestGone = false;
  if (clear) {
    m_root.DeleteChildren();
    m_nCount = 0;
    EndPress();
    m_pWidest = m_pSelected = m_pHot = nullptr;
    SetFirstVisible(nullptr);
  } else {
    parentExpanded = item->GetParent()->IsExpanded();
    if (IsInSubtree(m_pSelected, item)) m_pSelected = nullptr;
    if (IsInSubtree(m_pHot, item)) m_pHot = nullptr;
    if (IsInSubtree(m_pPressed, item)) EndPress();
    if (IsInSubtree(m_pFirstVisible, item)) {
      CWndTreeItem* next = nullptr;
      for (CWndTreeItem* up = item; up && up != &m_root && !next; up = up->GetParent()) next = up->GetNextSibling();
      if (!next) {
        next = MoveBy(item, -WholeRows());
        if (!next) next = FirstTopLevel();
      }
      SetFirstVisible(next->Handle());
    }
    widestGone = IsInSubtree(m_pWidest, item);
    --m_nCount;
    item->Unlink();
    delete item;
  }
  NotifyTreeView(TVN_DELETEITEMW, m_nAction, deleted, TVITEMW{});
  if (widestGone) {
    m_pWidest = nullptr;
    FindWidest();
    UpdateHScroll();
  }
  if (parentExpanded || clear) UpdateVScroll();
  RepaintNow();
  return TRUE;
}

BOOL CWndTree::GetItem(TVITEMW* record) {
  CWndTreeItem* item = record ? ItemOf(record->hItem) : nullptr;
  if (!item) return FALSE;
  BOOL served = FALSE;
  if (record->mask & TVIF_TEXT) {
    record->pszText = const_cast<LPWSTR>(item->GetText().GetString());
    record->cchTextMax = std::max(item->GetText().GetLength(), 260);
    served = TRUE;
  }
  bool askCallback = false;
  if (record->mask & TVIF_IMAGE) {
    record->iImage = item->GetImage();
    askCallback |= record->iImage == -1;
    served = TRUE;
  }
  if (record->mask & TVIF_SELECTEDIMAGE) {
    record->iSelectedImage = item->GetSelectedImage();
    askCallback |= record->iSelectedImage == -1;
    served = TRUE;
  }
  if (askCallback && m_pImageCallback) m_pImageCallback(this, record, m_pImageCallbackData);
  if (record->mask & TVIF_PARAM) {
    record->lParam = item->GetData();
    served = TRUE;
  }
  if (record->mask & TVIF_STATE) {
    record->state = item->GetState() & record->stateMask;
    served = TRUE;
  }
  if (record->mask & TVIF_CHILDREN) {
    record->cChildren = item->GetChildCount();
    served = TRUE;
  }
  return served;
}

BOOL CWndTree::SetItem(TVITEMW* record) {
  CWndTreeItem* item = record ? ItemOf(record->hItem) : nullptr;
  if (!item) return FALSE;
  BOOL written = FALSE;
  if (record->mask & TVIF_TEXT) {
    item->SetText(record->pszText == LPSTR_TEXTCALLBACKW ? nullptr : record->pszText);
    written = TRUE;
  }
  if (record->mask & TVIF_IMAGE) {
    item->SetImage(record->iImage);
    written = TRUE;
  }
  if (record->mask & TVIF_SELECTEDIMAGE) {
    item->SetSelectedImage(record->iSelectedImage);
    written = TRUE;
  }
  if (record->mask & TVIF_PARAM) {
    item->SetData(record->lParam);
    written = TRUE;
  }
  if (record->mask & TVIF_CHILDREN) written = TRUE;
  if (record->mask & TVIF_STATE) {
    const UINT given = record->state;
    UINT mask = record->stateMask;
    const UINT oldState = item->GetState();
    NMTVITEMCHANGE change{};
    change.uChanged = TVIF_STATE;
    change.hItem = item->Handle();
    change.uStateNew = (oldState & ~mask) | (given & mask);
    change.uStateOld = oldState;
    Notify(&change.hdr, TVN_ITEMCHANGINGW);
    const bool expanding = (mask & TVIS_EXPANDED) != 0;
    if (expanding) {
      TVITEMW expanded = NotifyRecord(item, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
      NotifyTreeView(TVN_ITEMEXPANDINGW, m_nAction, TVITEMW{}, expanded);
    }
    const bool checkGiven = (given & TVIS_STATEIMAGEMASK) != 0;
    if (checkGiven && (m_dwExStyle & TVS_EX_CHECKDESCENDANTS)) mask |= TVIS_CHECKDESCENDANTS;
    item->SetState((oldState & ~mask) | (given & mask));
    if (checkGiven && (mask & TVIS_STATEIMAGEMASK)) {
      ApplyCheck(item, static_cast<int>((given & TVIS_STATEIMAGEMASK) >> 12), (mask & TVIS_CHECKDESCENDANTS) != 0);
    }
    if (checkGiven && (m_dwExStyle & TVS_EX_CHECKDESCENDANTS) && m_bRedraw && m_hWnd && IsWindowVisible()) {
      Invalidate(FALSE);
      UpdateWindow();
    }
    if (expanding) {
      OnExpandedChanged(item);
      TVITEMW expanded = NotifyRecord(item, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
      expanded.state = given;
      NotifyTreeView(TVN_ITEMEXPANDEDW, m_nAction, TVITEMW{}, expanded);
    } else {
      Notify(&change.hdr, TVN_ITEMCHANGEDW);
    }
    written = TRUE;
  }
  if (written) InvalidateItem(item->Handle());
  // A text that grows past the edge under a resting pointer is read from
  // the tip without moving the pointer off and back.
  if ((record->mask & TVIF_TEXT) && item == m_pHot) UpdateTip(item->Handle());
  return written;
}

void CWndTree::ApplyCheck(CWndTreeItem* item, int index, BOOL descendants) {
  if (item->GetCheckIndex() == 0) return;
  item->SetState((item->GetState() & ~TVIS_STATEIMAGEMASK) | (index == 2 ? 0x2000u : 0x1000u));
  if (!descendants) return;
  for (CWndTreeItem* child = item->GetFirstChild(); child; child = child->GetNextSibling()) {
    ApplyCheck(child, index, TRUE);
  }
}

UINT CWndTree::GetItemState(HTREEITEM handle, UINT mask) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? item->GetState() & mask : 0;
}

BOOL CWndTree::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMW record{};
  record.mask = TVIF_STATE | TVIF_HANDLE;
  record.hItem = item;
  record.state = state;
  record.stateMask = mask;
  return SetItem(&record);
}

CString CWndTree::GetItemText(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? item->GetText() : CString();
}

BOOL CWndTree::SetItemText(HTREEITEM item, LPCTSTR text) {
  TVITEMW record{};
  record.mask = TVIF_TEXT | TVIF_HANDLE;
  record.hItem = item;
  record.pszText = const_cast<LPWSTR>(text);
  return SetItem(&record);
}

intptr_t CWndTree::GetItemData(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? item->GetData() : 0;
}

BOOL CWndTree::SetItemData(HTREEITEM item, intptr_t data) {
  TVITEMW record{};
  record.mask = TVIF_PARAM | TVIF_HANDLE;
  record.hItem = item;
  record.lParam = data;
  return SetItem(&record);
}

BOOL CWndTree::GetItemImage(HTREEITEM item, int& image, int& selectedImage) {
  TVITEMW record{};
  record.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  record.hItem = item;
  if (!GetItem(&record)) return FALSE;
  image = record.iImage;
  selectedImage = record.iSelectedImage;
  return TRUE;
}

BOOL CWndTree::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TVITEMW record{};
  record.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  record.hItem = item;
  record.iImage = image;
  record.iSelectedImage = selectedImage;
  return SetItem(&record);
}

BOOL CWndTree::GetItemExtraImage(HTREEITEM handle, int& index) const {
  const CWndTreeItem* item = ItemOf(handle);
  if (!item) return FALSE;
  index = item->GetExtraImage();
  return TRUE;
}

BOOL CWndTree::SetItemExtraImage(HTREEITEM handle, int index) {
  CWndTreeItem* item = ItemOf(handle);
  if (!item) return FALSE;
  item->SetExtraImage(index);
  InvalidateItem(handle);
  return TRUE;
}

BOOL CWndTree::GetCheck(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item && item->GetCheckIndex() == 2;
}

BOOL CWndTree::SetCheck(HTREEITEM item, BOOL checked) {
  return SetItemState(item, checked ? 0x2000 : 0x1000, TVIS_STATEIMAGEMASK);
}

int CWndTree::GetItemType(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? item->GetType() : 0;
}

BOOL CWndTree::SetItemType(HTREEITEM handle, int type) {
  CWndTreeItem* item = ItemOf(handle);
  if (!item) return FALSE;
  if (!item->HasType()) item->SetType(type);
  return TRUE;
}

BOOL CWndTree::ItemHasChildren(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item && item->HasChildren();
}

HTREEITEM CWndTree::GetChildItem(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? Handle(item->GetFirstChild()) : nullptr;
}

HTREEITEM CWndTree::GetNextSiblingItem(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? Handle(item->GetNextSibling()) : nullptr;
}

HTREEITEM CWndTree::GetPrevSiblingItem(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? Handle(item->GetPrevSibling()) : nullptr;
}

HTREEITEM CWndTree::GetParentItem(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  if (!item || item->GetParent() == &m_root) return nullptr;
  return Handle(item->GetParent());
}

HTREEITEM CWndTree::GetRootItem() const { return Handle(FirstTopLevel()); }

BOOL CWndTree::Expand(HTREEITEM handle, UINT code) {
  CWndTreeItem* item = ItemOf(handle);
  if (!item) return FALSE;
  bool expanded = item->IsExpanded();
  if (code == TVE_COLLAPSE) expanded = false;
  if (code == TVE_EXPAND) expanded = true;
  if (code == TVE_TOGGLE) expanded = !expanded;
  SetItemState(handle, expanded ? TVIS_EXPANDED : 0, TVIS_EXPANDED);
  RepaintNow();
  return TRUE;
}

BOOL CWndTree::SelectItem(HTREEITEM handle) {
  CWndTreeItem* item = handle ? ItemOf(handle) : nullptr;
  if (handle && !item) return FALSE;
  if (item == m_pSelected) return TRUE;
  const UINT mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  if (item) {
    TVITEMW oldItem = NotifyRecord(m_pSelected, mask);
    oldItem.state = m_pSelected ? TVIS_SELECTED : 0;
    TVITEMW newItem = NotifyRecord(item, mask);
    newItem.state = 0;
    if (NotifyTreeView(TVN_SELCHANGINGW, m_nAction, oldItem, newItem) != 0) return FALSE;
  }
  CWndTreeItem* old = m_pSelected;
  if (old) SetItemState(old->Handle(), 0, TVIS_SELECTED);
  m_pSelected = item;
  if (item) {
    EnsureVisible(handle);
    SetItemState(handle, TVIS_SELECTED, TVIS_SELECTED);
    TVITEMW oldItem = NotifyRecord(old, mask);
    oldItem.state = 0;
    TVITEMW newItem = NotifyRecord(item, mask);
    newItem.state = TVIS_SELECTED;
    NotifyTreeView(TVN_SELCHANGEDW, m_nAction, oldItem, newItem);
  }
  RepaintNow();
  return TRUE;
}

BOOL CWndTree::EnsureVisible(HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  if (!item) return FALSE;
  const CRect client = ClientRect();
  CRect row;
  if (!GetItemRect(handle, &row, FALSE) || !Intersects(row, client)) {
    for (CWndTreeItem* up = item->GetParent(); up && up != &m_root; up = up->GetParent()) {
      if (!up->IsExpanded()) Expand(up->Handle(), TVE_EXPAND);
    }
  }
  if (!GetItemRect(handle, &row, FALSE)) return FALSE;
  const bool bottomInside = row.bottom >= client.top && row.bottom <= client.bottom;
  if (row.top < client.top && bottomInside) {
    SetFirstVisible(handle);
  } else if (row.top >= client.top && bottomInside) {
    return FALSE;
  } else {
    const int rows = WholeRows();
    const int index = IndexOf(item);
    SetFirstVisible(Handle(ItemAt(std::max(0, index - (rows - 1)))));
  }
  UpdateVScroll();
  RepaintNow();
  return TRUE;
}

BOOL CWndTree::SortChildren(HTREEITEM handle) {
  CWndTreeItem* parent = ParentOf(handle);
  if (!parent || !parent->HasChildren()) return FALSE;
  int firstIndex = -1;
  if (m_pFirstVisible && m_pFirstVisible->GetParent() == parent && parent != &m_root) {
    firstIndex = IndexOf(m_pFirstVisible);
  }
  if (!parent->SortChildren()) return FALSE;
  if (firstIndex >= 0) SetFirstVisible(Handle(ItemAt(firstIndex)));
  RepaintNow();
  return TRUE;
}

BOOL CWndTree::SortChildrenCB(LPTVSORTCB sort) {
  CWndTreeItem* parent = sort ? ParentOf(sort->hParent) : nullptr;
  if (!parent || !parent->HasChildren()) return FALSE;
  if (!parent->SortChildrenCB(sort->lpfnCompare, sort->lParam)) return FALSE;
  RepaintNow();
  return TRUE;
}

void CWndTree::SetFirstVisible(HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  if (item == m_pFirstVisible) return;
  CWndTreeItem* old = m_pFirstVisible;
  m_pFirstVisible = item;
  TVITEMW oldItem{};
  oldItem.mask = TVIF_HANDLE;
  oldItem.hItem = Handle(old);
  TVITEMW newItem{};
  newItem.mask = TVIF_HANDLE;
  newItem.hItem = handle;
  NotifyTreeView(TVN_FIRSTVISIBLECHANGED, m_nAction, oldItem, newItem);
}

CImageList* CWndTree::GetImageList(int index) const {
  if (index < 0 || index > 2 || !m_hImageLists[index]) return nullptr;
  return CImageList::FromHandle(m_hImageLists[index]);
}

CImageList* CWndTree::SetImageList(CImageList* list, int index) {
  if (index < 0 || index > 2) return nullptr;
  HIMAGELIST old = m_hImageLists[index];
  m_hImageLists[index] = list ? list->GetSafeHandle() : nullptr;
  return old ? CImageList::FromHandle(old) : nullptr;
}

void CWndTree::SetImageCallback(LPVOID userData, PFNTREEIMAGECALLBACK callback) {
  m_pImageCallbackData = userData;
  m_pImageCallback = callback;
}

DWORD CWndTree::SetExtendedStyle(DWORD mask, DWORD style) {
  const DWORD old = m_dwExStyle;
  m_dwExStyle = (mask & style) | (old & ~mask);
  return old;
}

COLORREF CWndTree::GetItemBkColor(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? item->GetBkColor() : m_crBk;
}

COLORREF CWndTree::GetItemTextColor(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? item->GetTextColor() : m_crText;
}

void CWndTree::SetItemTextColor(HTREEITEM handle, COLORREF color) {
  if (CWndTreeItem* item = ItemOf(handle)) item->SetTextColor(color);
}

HFONT CWndTree::GetItemFont(HTREEITEM handle) const {
  const CWndTreeItem* item = ItemOf(handle);
  return item ? item->GetFont() : nullptr;
}

// ---- Geometry -------------------------------------------------------------------------------

CRect CWndTree::ClientRect() const {
  CRect client;
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  return client;
}

int CWndTree::WholeRows() const { return ClientRect().Height() / m_nItemHeight; }

int CWndTree::GetVisibleCount() const { return WholeRows(); }

int CWndTree::RowOf(CWndTreeItem* item) {
  const int rows = WholeRows();
  int row = 0;
  for (CWndTreeItem* walk = m_pFirstVisible; walk && row <= rows; walk = NextVisible(walk), ++row) {
    if (walk == item) return row;
  }
  const int index = IndexOf(item);
  if (index < 0) return INT_MIN;
  return index - std::max(0, IndexOf(m_pFirstVisible));
}

CRect CWndTree::RowRect(int row) const {
  const CRect client = ClientRect();
  CRect rect(client.left, client.top + row * m_nItemHeight, client.right, client.top + (row + 1) * m_nItemHeight);
  if (m_hWnd && (GetStyle() & WS_HSCROLL)) {
    SCROLLINFO info{};
    info.cbSize = sizeof(SCROLLINFO);
    info.fMask = SIF_RANGE | SIF_POS;
    ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
    rect.left = client.left - info.nPos;
    // Without a horizontal range the row keeps the client's width.
    rect.right = info.nMax > 0 ? rect.left + info.nMax : client.right;
  }
  return rect;
}

int CWndTree::ItemOrigin(const CWndTreeItem* item, const CRect& row) const {
  return row.left + m_nIndent * item->GetLevel();
}

BOOL CWndTree::HasButton(const CWndTreeItem* item) const {
  const DWORD style = m_hWnd ? GetStyle() : 0;
  if (!(style & TVS_HASBUTTONS) || !item->HasChildren()) return FALSE;
  return item->GetLevel() > 0 || (style & TVS_LINESATROOT);
}

int CWndTree::TextWidth(CWndTreeItem* item) {
  if (item->GetCachedTextWidth() >= 0) return item->GetCachedTextWidth();
  const bool bold = (item->GetState() & TVIS_BOLD) != 0;
  HFONT font = bold ? BoldFontOf(item->GetFont()) : item->GetFont();
  HGDIOBJ old = font ? ::SelectObject(m_hMeasureDC, font) : nullptr;
  SIZE size{};
  const CString& text = item->GetText();
  const BOOL measured = ::GetTextExtentPoint32W(m_hMeasureDC, text.GetString(), text.GetLength(), &size);
  if (old) ::SelectObject(m_hMeasureDC, old);
  if (bold && font) ::DeleteObject(font);
  if (!measured) return -1;
  item->SetCachedTextWidth(size.cx);
  return size.cx;
}

HFONT CWndTree::BoldFontOf(HFONT font) const {
  LOGFONTW logFont{};
  if (!font || !::GetObjectW(font, sizeof(logFont), &logFont)) {
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
  }
  logFont.lfWeight = FW_BOLD;
  return ::CreateFontIndirectW(&logFont);
}

// The label's left edge for a row starting at 0.
int CWndTree::LabelOffset(CWndTreeItem* item) {
  const int origin = ItemOrigin(item, CRect(0, 0, 0, m_nItemHeight));
  const bool check = m_hWnd && (GetStyle() & TVS_CHECKBOXES) && item->GetCheckIndex();
  if (m_hImageLists[0]) return origin + (check ? 38 : 24) + 16 + 4;
  if (check) return origin + 24 + 12 + 4;
  if (HasButton(item)) return origin + 8 + 9 + 4;
  return 0;
}

int CWndTree::LabelRight(CWndTreeItem* item) {
  if (!item) return 0;
  return LabelOffset(item) + std::max(0, TextWidth(item));
}

BOOL CWndTree::GetItemRect(HTREEITEM handle, LPRECT rect, BOOL labelOnly) {
  CWndTreeItem* item = ItemOf(handle);
  if (!item || !rect) return FALSE;
  const int row = RowOf(item);
  if (row == INT_MIN) return FALSE;
  CRect result = RowRect(row);
  if (labelOnly) {
    result.left += LabelOffset(item);
    const int width = TextWidth(item);
    if (width >= 0) result.right = result.left + width;
  }
  *rect = result;
  return TRUE;
}

BOOL CWndTree::GetItemButtonRect(HTREEITEM handle, LPRECT rect) {
  CWndTreeItem* item = ItemOf(handle);
  CRect row;
  if (!item || !HasButton(item) || !GetItemRect(handle, &row, FALSE)) return FALSE;
  const int left = ItemOrigin(item, row) + 8;
  const int top = row.top + (m_nItemHeight - 8) / 2;
  ::SetRect(rect, left, top, left + 9, top + 9);
  return TRUE;
}

BOOL CWndTree::GetItemCheckBoxRect(HTREEITEM handle, LPRECT rect) {
  CWndTreeItem* item = ItemOf(handle);
  CRect row;
  if (!item || !(GetStyle() & TVS_CHECKBOXES) || !item->GetCheckIndex() || !GetItemRect(handle, &row, FALSE)) {
    return FALSE;
  }
  const int left = ItemOrigin(item, row) + 24;
  const int top = row.top + (m_nItemHeight - 11) / 2;
  ::SetRect(rect, left, top, left + 12, top + 12);
  return TRUE;
}

BOOL CWndTree::GetItemIconRect(HTREEITEM handle, LPRECT rect) {
  CWndTreeItem* item = ItemOf(handle);
  CRect row;
  if (!item || !m_hImageLists[0] || !GetItemRect(handle, &row, FALSE)) return FALSE;
  const bool check = (GetStyle() & TVS_CHECKBOXES) && item->GetCheckIndex();
  const int left = ItemOrigin(item, row) + (check ? 38 : 24);
  const int top = row.top + (m_nItemHeight - 15) / 2;
  ::SetRect(rect, left, top, left + 16, top + 16);
  return TRUE;
}

BOOL CWndTree::GetItemExtraImageRect(HTREEITEM handle, LPRECT rect) {
  CWndTreeItem* item = ItemOf(handle);
  HIMAGELIST list = m_hImageLists[1];
  CRect row;
  if (!item || !list || item->GetExtraImage() < 0 || item->GetExtraImage() >= ImageList_GetImageCount(list) ||
      !GetItemRect(handle, &row, FALSE)) {
    return FALSE;
  }
  const int h = m_nItemHeight;
  const int right = ClientRect().right;
  int cx = 0, cy = 0;
  if (!ImageList_GetIconSize(list, &cx, &cy)) {
    ::SetRect(rect, right - h, row.top, right, row.top + h);
    return TRUE;
  }
  const int side = std::min({h, cx, cy});
  int margin = (h - side) / 2;
  if (margin == 0) margin = -2;
  const int left = right - h + margin;
  ::SetRect(rect, left, row.top + margin, left + side, row.top + margin + side);
  return TRUE;
}

HTREEITEM CWndTree::HitTest(TVHITTESTINFO* info) {
  if (!info) return nullptr;
  info->flags = TVHT_NOWHERE;
  info->hItem = nullptr;
  const CRect client = ClientRect();
  const int rows = WholeRows();
  int row = 0;
  for (CWndTreeItem* item = m_pFirstVisible; item && row < rows; item = NextVisible(item), ++row) {
    const CRect rect = RowRect(row);
    if (!Intersects(rect, client)) break;
    if (!rect.PtInRect(info->pt)) continue;
    const HTREEITEM handle = item->Handle();
    CRect label, part;
    GetItemRect(handle, &label, TRUE);
    if (label.PtInRect(info->pt)) {
      info->flags = TVHT_ONITEMLABEL;
    } else if (info->pt.x >= label.right) {
      info->flags = TVHT_ONITEMRIGHT;
    } else if (GetItemIconRect(handle, &part) && part.PtInRect(info->pt)) {
      info->flags = TVHT_ONITEMICON;
    } else if (GetItemCheckBoxRect(handle, &part) && part.PtInRect(info->pt)) {
      info->flags = TVHT_ONITEMSTATEICON;
    } else if (GetItemButtonRect(handle, &part) && (part.InflateRect(2, 2), part.PtInRect(info->pt))) {
      info->flags = TVHT_ONITEMBUTTON;
    } else {
      info->flags = TVHT_ONITEMINDENT;
    }
    info->hItem = handle;
    return handle;
  }
  return nullptr;
}

HTREEITEM CWndTree::HitTest(CPoint point, UINT* flags) {
  TVHITTESTINFO info{};
  info.pt = point;
  HTREEITEM item = HitTest(&info);
  if (flags) *flags = info.flags;
  return item;
}

BOOL CWndTree::IsItemVisible(HTREEITEM item) {
  CRect row;
  return GetItemRect(item, &row, FALSE) && Intersects(row, ClientRect());
}

LPCTSTR CWndTree::GetTruncatedText(HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  CRect label;
  if (!item || !GetItemRect(handle, &label, TRUE)) return nullptr;
  return label.right > ClientRect().right ? item->GetText().GetString() : nullptr;
}

BOOL CWndTree::InvalidateItem(HTREEITEM item) {
  if (!m_bRedraw || !m_hWnd || !IsWindowVisible()) return FALSE;
  CRect row;
  if (!GetItemRect(item, &row, FALSE)) return FALSE;
  const CRect client = ClientRect();
  CRect visible;
  if (!visible.IntersectRect(&row, &client)) return FALSE;
  InvalidateRect(&visible, FALSE);
  return TRUE;
}

BOOL CWndTree::InvalidateTree() {
  if (!m_bRedraw || !m_hWnd || !IsWindowVisible()) return FALSE;
  Invalidate(FALSE);
  return TRUE;
}

void CWndTree::RepaintNow() { InvalidateTree(); }

// ---- Painting --------------------------------------------------------------------------------

void CWndTree::OnPaint() {
  CPaintDC dc(this);
  DrawTree(&dc);
}

BOOL CWndTree::OnEraseBkgnd(CDC*) { return TRUE; }

void CWndTree::DrawTree(CDC* pDC) {
  if (!m_bRedraw) return;
  const CRect client = ClientRect();
  CMemDCEx memory(pDC, client);
  memory.FillSolidRect(&client, m_crBk);
  const int rows = WholeRows();
  int row = 0;
  for (CWndTreeItem* item = m_pFirstVisible; item && row <= rows; item = NextVisible(item), ++row) {
    if (!Intersects(RowRect(row), client)) break;
    DrawItem(&memory, item->Handle());
  }
}

void CWndTree::DrawItem(CDC* pDC, HTREEITEM item) {
  const DWORD style = GetStyle();
  DrawItemBackground(pDC, item);
  if (style & TVS_HASLINES) DrawItemLines(pDC, item);
  if (style & TVS_HASBUTTONS) DrawItemButton(pDC, item);
  if (style & TVS_CHECKBOXES) DrawItemCheckBox(pDC, item);
  DrawItemIcon(pDC, item);
  DrawItemText(pDC, item);
  DrawItemExtraImage(pDC, item);
}

void CWndTree::DrawItemBackground(CDC* pDC, HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  CRect row;
  if (!item || !GetItemRect(handle, &row, FALSE)) return;
  const DWORD style = GetStyle();
  COLORREF color = item->GetBkColor();
  if ((style & TVS_TRACKSELECT) && item == m_pHot) color = kHotColor;
  if ((style & TVS_FULLROWSELECT) && item == m_pSelected && IsWindowEnabled() && IsFocused()) {
    color = ::GetSysColor(COLOR_HIGHLIGHT);
  }
  pDC->FillSolidRect(&row, color);
}

void CWndTree::DrawDottedVLine(CDC* pDC, int x, int top, int bottom, COLORREF color) {
  for (int y = top + (top & 1); y < bottom; y += 2) pDC->SetPixelV(x, y, color);
}

void CWndTree::DrawDottedHLine(CDC* pDC, int left, int right, int y, COLORREF color) {
  for (int x = left; x < right; x += 2) pDC->SetPixelV(x, y, color);
}

void CWndTree::DrawItemLines(CDC* pDC, HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  CRect row;
  if (!item || !GetItemRect(handle, &row, FALSE)) return;
  const DWORD style = GetStyle();
  const bool linesAtRoot = (style & TVS_LINESATROOT) != 0;
  if ((style & TVS_HASBUTTONS) && item->GetLevel() == 0 && !linesAtRoot) return;
  COLORREF color = m_crLine;
  if (!IsWindowEnabled()) {
    color = RGB(185, 185, 185);
  } else if (item == m_pSelected && (style & TVS_FULLROWSELECT) && IsFocused()) {
    color = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  const int xc = ItemOrigin(item, row) + 12;
  const int ym = row.top + m_nItemHeight / 2;
  CRect check, icon;
  const bool hasCheck = GetItemCheckBoxRect(handle, &check) != FALSE;
  const bool hasIcon = GetItemIconRect(handle, &icon) != FALSE;
  if (!hasCheck && !hasIcon && item->HasChildren() && item->IsExpanded()) {
    DrawDottedVLine(pDC, xc + m_nIndent, ym, row.bottom, color);
  }
  const int lineEnd = hasCheck ? check.left : hasIcon ? icon.left : xc + m_nIndent;
  DrawDottedHLine(pDC, xc, lineEnd, ym, color);
  if (item->GetLevel() > 0 || item->GetPrevSibling()) DrawDottedVLine(pDC, xc, row.top, ym, color);
  int x = xc - m_nIndent;
  for (CWndTreeItem* up = item->GetParent(); up && up != &m_root; up = up->GetParent(), x -= m_nIndent) {
    if (up->GetLevel() == 0 && !linesAtRoot) break;
    if (up->GetNextSibling()) DrawDottedVLine(pDC, x, row.top, row.bottom, color);
  }
  if (item->GetNextSibling()) DrawDottedVLine(pDC, xc, ym, row.bottom, color);
}

void CWndTree::DrawItemButton(CDC* pDC, HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  CRect box;
  if (!item || !GetItemButtonRect(handle, &box)) return;
  const bool enabled = IsWindowEnabled() != FALSE;
  pDC->FillSolidRect(&box, m_crBk);
  CBrush frame(enabled ? m_crButtonFrame : RGB(194, 194, 194));
  pDC->FrameRect(&box, &frame);
  const COLORREF glyph = enabled ? m_crButtonGlyph : RGB(166, 179, 215);
  const int middleY = box.top + box.Height() / 2;
  for (int x = box.left + 2; x <= box.right - 3; ++x) pDC->SetPixelV(x, middleY, glyph);
  if (!item->IsExpanded()) {
    const int middleX = box.left + box.Width() / 2;
    for (int y = box.top + 2; y <= box.bottom - 3; ++y) pDC->SetPixelV(middleX, y, glyph);
  }
}

void CWndTree::DrawItemCheckBox(CDC* pDC, HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  CRect box;
  if (!item || !GetItemCheckBoxRect(handle, &box)) return;
  const bool enabled = IsWindowEnabled() != FALSE;
  pDC->FillSolidRect(&box, m_crBk);
  CBrush frame(enabled ? RGB(118, 127, 142) : RGB(187, 192, 200));
  pDC->FrameRect(&box, &frame);
  if (item->GetCheckIndex() != 2) return;
  const int e = box.left + box.Width() / 3;
  const int ym = box.top + box.Height() / 2;
  const struct {
    int inset;
    COLORREF enabled, disabled;
  } strokes[] = {{3, RGB(213, 216, 222), RGB(234, 235, 238)},
                 {2, RGB(75, 99, 167), RGB(166, 179, 215)},
                 {1, RGB(129, 141, 162), RGB(192, 199, 209)}};
  for (const auto& stroke : strokes) {
    CPen pen(PS_SOLID, 1, enabled ? stroke.enabled : stroke.disabled);
    CPen* oldPen = pDC->SelectObject(&pen);
    const POINT points[] = {{box.left + stroke.inset, ym},
                            {e, box.bottom - 2 - stroke.inset},
                            {box.right - stroke.inset, box.top + 2}};
    pDC->Polyline(points, 3);
    pDC->SelectObject(oldPen);
  }
}

void CWndTree::DrawImage(CDC* pDC, HIMAGELIST list, int index, const CRect& rect) {
  IMAGEINFO info{};
  if (!list || index < 0 || !ImageList_GetImageInfo(list, index, &info)) return;
  const UINT transparent = info.hbmMask ? ILD_TRANSPARENT : 0;
  const UINT style = (IsWindowEnabled() ? ILD_SCALE : ILD_BLEND25) | transparent;
  ImageList_DrawEx(list, index, pDC->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), CLR_DEFAULT,
                   CLR_DEFAULT, style);
}

void CWndTree::DrawItemIcon(CDC* pDC, HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  CRect icon;
  if (!item || !GetItemIconRect(handle, &icon)) return;
  TVITEMW record{};
  record.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  record.hItem = handle;
  GetItem(&record);
  DrawImage(pDC, m_hImageLists[0], (item->GetState() & TVIS_SELECTED) ? record.iSelectedImage : record.iImage, icon);
}

void CWndTree::DrawItemExtraImage(CDC* pDC, HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  CRect extra;
  if (!item || !GetItemExtraImageRect(handle, &extra)) return;
  DrawImage(pDC, m_hImageLists[1], item->GetExtraImage(), extra);
}

void CWndTree::DrawItemText(CDC* pDC, HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  CRect label;
  if (!item || !GetItemRect(handle, &label, TRUE)) return;
  const bool enabled = IsWindowEnabled() != FALSE;
  COLORREF textColor = enabled ? item->GetTextColor() : ::GetSysColor(COLOR_GRAYTEXT);
  const CRect client = ClientRect();
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;
  if (label.right > client.right) {
    label.right = client.right;
    format |= DT_END_ELLIPSIS;
  }
  CRect extra;
  if (GetItemExtraImageRect(handle, &extra)) {
    label.right = std::min(label.right, extra.left - 1);
    format |= DT_END_ELLIPSIS;
  }
  if (item == m_pSelected) {
    if (!enabled) {
      pDC->FillSolidRect(&label, ::GetSysColor(COLOR_BTNSHADOW));
    } else if (IsFocused()) {
      textColor = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
      pDC->FillSolidRect(&label, ::GetSysColor(COLOR_HIGHLIGHT));
    } else if (GetStyle() & TVS_SHOWSELALWAYS) {
      pDC->FillSolidRect(&label, kHotColor);
    }
  }
  const bool bold = (item->GetState() & TVIS_BOLD) != 0;
  HFONT font = bold ? BoldFontOf(item->GetFont()) : item->GetFont();
  HGDIOBJ oldFont = font ? ::SelectObject(pDC->GetSafeHdc(), font) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(textColor);
  pDC->DrawText(item->GetText(), &label, format);
  if (oldFont) ::SelectObject(pDC->GetSafeHdc(), oldFont);
  if (bold && font) ::DeleteObject(font);
}

// ---- Scrolling ---------------------------------------------------------------------------------

void CWndTree::OfferWidest(CWndTreeItem* item) {
  if (!item) return;
  if (!m_pWidest || LabelRight(item) > LabelRight(m_pWidest)) {
    m_pWidest = item;
    UpdateHScroll();
  }
}

void CWndTree::FindWidest() {
  int widest = -1;
  m_pWidest = nullptr;
  for (CWndTreeItem* item = FirstTopLevel(); item; item = NextVisible(item)) {
    const int right = LabelRight(item);
    if (right > widest) {
      widest = right;
      m_pWidest = item;
    }
  }
}

void CWndTree::OnExpandedChanged(CWndTreeItem* item) {
  if (!item->IsExpanded() && m_pFirstVisible != item && IsInSubtree(m_pFirstVisible, item)) {
    SetFirstVisible(item->Handle());
  }
  if (!m_bRedraw) return;
  if (item->IsExpanded()) {
    HTREEITEM longest = item->HasChildren()
                            ? FindLongestTextItem(item->GetFirstChild()->Handle(), item->GetLastChild()->Handle())
                            : FindLongestTextItem(nullptr, nullptr);
    OfferWidest(ItemOf(longest));
  } else if (m_pWidest && m_pWidest->GetParent() == item) {
    FindWidest();
    UpdateHScroll();
  }
  UpdateVScroll();
  if (m_hWnd && IsWindowVisible()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CWndTree::UpdateVScroll() {
  if (!m_bRedraw || !m_hWnd) return;
  const int total = TotalRows();
  const int rows = WholeRows();
  SCROLLINFO info{};
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (rows < total) {
    const int first = std::max(0, IndexOf(m_pFirstVisible));
    const int top = total - rows;
    info.nMin = 0;
    info.nMax = total - 1;
    info.nPage = static_cast<UINT>(rows);
    info.nPos = std::min(first, top);
    if (first > top) SetFirstVisible(Handle(ItemAt(top)));
  } else {
    SetFirstVisible(Handle(FirstTopLevel()));
  }
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void CWndTree::UpdateHScroll() {
  if (!m_bRedraw || !m_hWnd) return;
  if (!m_pWidest) FindWidest();
  const int content = LabelRight(m_pWidest);
  const int width = ClientRect().Width();
  SCROLLINFO info{};
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
  if (static_cast<int>(info.nPage) == width) return;
  if (content > width) {
    info.nPage = static_cast<UINT>(width);
    info.nMax = content + m_nItemHeight + 5;
    info.nPos = std::min(info.nPos, info.nMax - width - info.nMin + 1);
  } else {
    info.nMin = info.nMax = info.nPos = 0;
    info.nPage = 0;
  }
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
}

void CWndTree::ScrollRows(int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, SB_VERT, &info);
  const int page = static_cast<int>(info.nPage);
  const int top = info.nMax - page - info.nMin + 1;
  int position = info.nPos;
  auto moveFirst = [this](int delta) {
    if (CWndTreeItem* item = MoveBy(m_pFirstVisible, delta)) SetFirstVisible(item->Handle());
  };
  switch (code) {
    case SB_LINEUP:
      if (position > info.nMin) {
        --position;
        moveFirst(-1);
      }
      break;
    case SB_LINEDOWN:
      if (position < top) {
        ++position;
        moveFirst(1);
      }
      break;
    case SB_PAGEUP:
      if (position - page > info.nMin) {
        position -= page;
        moveFirst(-page);
      } else {
        moveFirst(-position);
        position = info.nMin;
      }
      break;
    case SB_PAGEDOWN:
      if (position + page > top) {
        moveFirst(top - position);
        position = top;
      } else {
        position += page;
        moveFirst(page);
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      const int target = info.nTrackPos;
      CWndTreeItem* item = MoveBy(m_pFirstVisible, target - position);
      if (target < position && (target <= 0 || !item)) {
        item = FirstTopLevel();
        position = 0;
      } else if (target > position && !item) {
        item = ItemAt(TotalRows() - 1 - page);
        if (!item) item = FirstTopLevel();
        position = target;
      } else {
        position = target;
      }
      SetFirstVisible(Handle(item));
      break;
    }
    default:
      break;
  }
  position = std::max(static_cast<int>(info.nMin), std::min(position, top));
  info.fMask = SIF_POS;
  info.nPos = position;
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  RepaintNow();
}

void CWndTree::OnVScroll(UINT code, UINT, CScrollBar*) { ScrollRows(static_cast<int>(code)); }

void CWndTree::OnHScroll(UINT code, UINT, CScrollBar*) {
  SCROLLINFO info{};
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_ALL;
  ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
  int position = info.nPos;
  switch (code) {
    case SB_LINELEFT: position -= 5; break;
    case SB_LINERIGHT: position += 5; break;
    case SB_PAGELEFT: position -= static_cast<int>(info.nPage); break;
    case SB_PAGERIGHT: position += static_cast<int>(info.nPage); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = info.nTrackPos; break;
    default: return;
  }
  ::SetScrollPos(m_hWnd, SB_HORZ, position, TRUE);
  RepaintNow();
}

// The tree-view control underneath keeps no items, so its own size handling
// (which would fit its scroll bars to an empty tree) is left out. Showing or
// hiding a bar sizes the client again; that nested size is not followed.
void CWndTree::OnSize(UINT, int, int) {
  if (m_bSizing) return;
  m_bSizing = TRUE;
  UpdateHScroll();
  UpdateVScroll();
  m_bSizing = FALSE;
}

// ---- Input ---------------------------------------------------------------------------------------

void CWndTree::UpdateTip(HTREEITEM item) {
  if (!m_toolTip.GetSafeHwnd()) return;
  LPCTSTR truncated = item ? GetTruncatedText(item) : nullptr;
  const CString text = truncated ? truncated : L"";
  if (text == m_strTip) return;
  m_strTip = text;
  m_toolTip.UpdateTipText(m_strTip, this);
  RestartTip();
}

// The whole tree is one tool, so the tooltip would not wait again for a new
// text within it: it starts over from where the pointer rests.
void CWndTree::RestartTip() {
  m_toolTip.Pop();
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  MSG move{m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y), 0, {}};
  m_toolTip.RelayEvent(&move);
}

void CWndTree::SetHotItem(HTREEITEM handle) {
  CWndTreeItem* item = ItemOf(handle);
  if (item == m_pHot) return;
  UpdateTip(handle);
  m_pHot = item;
  RepaintNow();
}

void CWndTree::HandleButton(UINT code, CPoint point) {
  m_nAction = TVC_BYMOUSE;
  if (::GetFocus() != m_hWnd) SetFocus();
  UINT flags = 0;
  const HTREEITEM handle = HitTest(point, &flags);
  CWndTreeItem* item = ItemOf(handle);
  if (!item) return;
  const DWORD style = GetStyle();
  if ((style & TVS_CHECKBOXES) && flags == TVHT_ONITEMSTATEICON && item->GetCheckIndex()) {
    SetItemState(handle, item->GetCheckIndex() == 2 ? 0x1000 : 0x2000, TVIS_STATEIMAGEMASK);
    RepaintNow();
    return;
  }
  if ((style & TVS_HASBUTTONS) && flags == TVHT_ONITEMBUTTON) {
    if (item->HasChildren()) Expand(handle, TVE_TOGGLE);
    RepaintNow();
    return;
  }
  SelectItem(handle);
  if (flags == TVHT_ONITEMICON || flags == TVHT_ONITEMLABEL || flags == TVHT_ONITEMSTATEICON) {
    if (code == static_cast<UINT>(NM_CLICK) && flags != TVHT_ONITEMSTATEICON) StartPress(item, point);
    NMHDR header{};
    const LRESULT answer = Notify(&header, code);
    const bool doubleClick = code == static_cast<UINT>(NM_DBLCLK) || code == static_cast<UINT>(NM_RDBLCLK);
    if (answer == 0 && doubleClick && item->HasChildren()) Expand(handle, TVE_TOGGLE);
  }
  RepaintNow();
}

void CWndTree::OnLButtonDown(UINT, CPoint point) {
  EndPress();
  HandleButton(NM_CLICK, point);
}

void CWndTree::OnLButtonUp(UINT, CPoint) {
  EndPress();
  Default();
}

void CWndTree::StartPress(CWndTreeItem* item, CPoint point) {
  if (GetStyle() & TVS_DISABLEDRAGDROP) return;
  m_pPressed = item;
  m_ptPress = point;
  SetCapture();
}

void CWndTree::EndPress() {
  if (m_pPressed == nullptr) return;
  m_pPressed = nullptr;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// The press ends when the button is up or another window took the mouse.
bool CWndTree::BeginDragPastThreshold(UINT flags, CPoint point) {
  if (m_pPressed == nullptr) return false;
  if (!(flags & MK_LBUTTON) || ::GetCapture() != m_hWnd) {
    EndPress();
    return false;
  }
  if (std::abs(point.x - m_ptPress.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
      std::abs(point.y - m_ptPress.y) <= ::GetSystemMetrics(SM_CYDRAG)) {
    return true;
  }
  CWndTreeItem* item = m_pPressed;
  EndPress();
  NMTREEVIEWW record{};
  record.action = TVC_BYMOUSE;
  record.itemNew = NotifyRecord(item, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
  record.ptDrag = m_ptPress;
  Notify(&record.hdr, TVN_BEGINDRAGW);
  return true;
}

void CWndTree::OnLButtonDblClk(UINT, CPoint point) { HandleButton(NM_DBLCLK, point); }
void CWndTree::OnRButtonDown(UINT, CPoint point) { HandleButton(NM_RCLICK, point); }
void CWndTree::OnRButtonDblClk(UINT, CPoint point) { HandleButton(NM_RDBLCLK, point); }

void CWndTree::OnMouseMove(UINT flags, CPoint point) {
  m_nAction = TVC_BYMOUSE;
  if (BeginDragPastThreshold(flags, point)) return;
  const HTREEITEM item = HitTest(point, nullptr);
  if (GetStyle() & TVS_TRACKSELECT) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    SetHotItem(item);
  } else {
    UpdateTip(item);
  }
  Default();
}

void CWndTree::OnMouseLeave() {
  if ((GetStyle() & TVS_TRACKSELECT) && m_pHot) {
    UpdateTip(nullptr);
    m_pHot = nullptr;
    RepaintNow();
  }
  Default();
}

BOOL CWndTree::OnMouseWheel(UINT, short delta, CPoint) {
  m_nAction = TVC_BYMOUSE;
  if (!(GetStyle() & WS_VSCROLL)) return FALSE;
  ScrollRows(delta < 0 ? SB_LINEDOWN : SB_LINEUP);
  POINT cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  if (GetStyle() & TVS_TRACKSELECT) {
    const HTREEITEM item = HitTest(CPoint(cursor), nullptr);
    if (item) SetHotItem(item);
  } else {
    UpdateTip(nullptr);
  }
  return TRUE;
}

BOOL CWndTree::PreTranslateMessage(MSG* msg) {
  if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(msg);
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
    m_nAction = TVC_BYKEYBOARD;
    CWndTreeItem* from = m_pSelected ? m_pSelected : FirstTopLevel();
    CWndTreeItem* target = msg->wParam == VK_UP ? PrevVisible(from) : NextVisible(from);
    if (target) SelectItem(target->Handle());
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

// ---- Window procedure --------------------------------------------------------------------------------

void CWndTree::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  if (!m_hFont) m_hFont = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
  if (m_toolTip.Create(this)) {
    CRect client = ClientRect();
    m_toolTip.AddTool(this, L"", &client, 0);
  }
}

LRESULT CWndTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      NMTREEVIEWW record{};
      record.action = m_nAction;
      Notify(&record.hdr, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      RepaintNow();
      break;
    }
    case WM_SETREDRAW:
      m_bRedraw = wParam != 0;
      if (m_bRedraw) {
        UpdateVScroll();
        UpdateHScroll();
      }
      return 0;
    case WM_SETFONT:
      m_hFont = reinterpret_cast<HFONT>(wParam);
      return 1;
    case WM_GETFONT:
      if (m_hFont) return reinterpret_cast<LRESULT>(m_hFont);
      break;
    case TVM_DELETEITEM:
      return DeleteItem(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND:
      return Expand(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
    case TVM_GETIMAGELIST:
      return wParam <= 2 ? reinterpret_cast<LRESULT>(m_hImageLists[wParam]) : 0;
    case TVM_SETIMAGELIST: {
      if (wParam > 2) return 0;
      HIMAGELIST old = m_hImageLists[wParam];
      m_hImageLists[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_SELECTITEM:
      return SelectItem(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SORTCHILDREN:
      return SortChildren(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_ENSUREVISIBLE:
      return EnsureVisible(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SETEXTENDEDSTYLE:
      return SetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case TVM_GETEXTENDEDSTYLE:
      return m_dwExStyle;
    case TVM_INSERTITEMW:
      return reinterpret_cast<LRESULT>(InsertItem(reinterpret_cast<LPTVINSERTSTRUCTW>(lParam)));
    case TVM_GETITEMW:
      return GetItem(reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW:
      return SetItem(reinterpret_cast<TVITEMW*>(lParam));
    default:
      break;
  }
  m_nAction = 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
