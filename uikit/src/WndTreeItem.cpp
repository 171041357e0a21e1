/*
 * Implements the nodes of a tree control as an intrusive linked tree in which a parent owns its
 * children. Each item caches how many rows it and its expanded descendants take up, and expanding,
 * linking and unlinking pass the change up through the ancestors as a delta. Sorting only reorders
 * sibling links, so it leaves those counts alone. Item memory comes from a shared pool unless
 * AddressSanitizer is on.
 */
#include "WndTreeItem.h"

#include <algorithm>
#include <new>
#include <vector>

#include "TreeItemPool.h"

namespace {

// Under AddressSanitizer items come from the ordinary heap, so that a use
// after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kItemPool = false;
#else
constexpr bool kItemPool = true;
#endif

CTreeItemPool& ItemPool() {
  // Never destroyed: items may be freed by static destructors at exit.
  static auto* pool = new CTreeItemPool(sizeof(CWndTreeItem), alignof(CWndTreeItem));
  return *pool;
}

}  // namespace

// Pool blocks are sized for CWndTreeItem itself and the requested size is ignored, so a larger
// derived class would need its own operator new.
void* CWndTreeItem::operator new(size_t size) {
  if (!kItemPool) return ::operator new(size);
  void* item = ItemPool().Allocate();
  if (item == nullptr) throw std::bad_alloc();
  return item;
}

void CWndTreeItem::operator delete(void* item, size_t) noexcept {
  if (item == nullptr) return;
  if (kItemPool) {
    ItemPool().Free(item);
  } else {
    ::operator delete(item);
  }
}

CWndTreeItem::CWndTreeItem() : m_crBk(::GetSysColor(COLOR_WINDOW)), m_crText(::GetSysColor(COLOR_WINDOWTEXT)) {}

CWndTreeItem::~CWndTreeItem() { DeleteChildren(); }

void CWndTreeItem::SetText(LPCTSTR text) {
  m_strText = text ? text : L"";
  // -1 marks the cached width as stale.
  m_nTextWidth = -1;
}

void CWndTreeItem::SetState(UINT state) {
  const bool wasExpanded = IsExpanded();
  // Bold changes the glyph widths, so the cached width is dropped only when that bit flips.
  if ((m_uState ^ state) & TVIS_BOLD) m_nTextWidth = -1;
  m_uState = state;
  if (wasExpanded == IsExpanded()) return;
  // A collapsed item counts as 1 row. Expanding one with three collapsed children gives 1 + 3 = 4,
  // a delta of +3; collapsing it again gives -3.
  const int rows = 1 + (IsExpanded() ? ChildrenRows() : 0);
  AddVisibleRows(rows - m_nVisibleRows);
}

int CWndTreeItem::ChildrenRows() const {
  int rows = 0;
  for (const CWndTreeItem* child = m_pFirstChild; child; child = child->m_pNext) rows += child->m_nVisibleRows;
  return rows;
}

void CWndTreeItem::AddVisibleRows(int delta) {
  for (CWndTreeItem* item = this; item && delta != 0; item = item->m_pParent) {
    item->m_nVisibleRows += delta;
    // A collapsed parent does not count its children, so the change must stop here; ChildrenRows()
    // picks it up when that parent is expanded.
    if (!item->m_pParent || !item->m_pParent->IsExpanded()) break;
  }
}

// The item must be unlinked and `after` must be null or a child of `parent`; null inserts at the
// front.
void CWndTreeItem::LinkUnder(CWndTreeItem* parent, CWndTreeItem* after) {
  m_pParent = parent;
  m_nLevel = parent->m_nLevel + 1;
  m_pPrev = after;
  m_pNext = after ? after->m_pNext : parent->m_pFirstChild;
  (m_pPrev ? m_pPrev->m_pNext : parent->m_pFirstChild) = this;
  (m_pNext ? m_pNext->m_pPrev : parent->m_pLastChild) = this;
  ++parent->m_nChildCount;
  if (parent->IsExpanded()) parent->AddVisibleRows(m_nVisibleRows);
}

void CWndTreeItem::Unlink() {
  CWndTreeItem* parent = m_pParent;
  if (!parent) return;
  if (parent->IsExpanded()) parent->AddVisibleRows(-m_nVisibleRows);
  (m_pPrev ? m_pPrev->m_pNext : parent->m_pFirstChild) = m_pNext;
  (m_pNext ? m_pNext->m_pPrev : parent->m_pLastChild) = m_pPrev;
  --parent->m_nChildCount;
  m_pPrev = m_pNext = m_pParent = nullptr;
}

void CWndTreeItem::DeleteChildren() {
  while (CWndTreeItem* child = m_pFirstChild) {
    // The destructor does not detach an item from its parent, so this must come first; it also
    // advances m_pFirstChild, which ends the loop.
    child->Unlink();
    delete child;
  }
}

template <class Less>
BOOL CWndTreeItem::SortChildrenBy(Less less) {
  if (!m_pFirstChild) return FALSE;
  std::vector<CWndTreeItem*> children;
  try {
    children.reserve(m_nChildCount);
  } catch (const std::bad_alloc&) {
    // No link has been touched yet, so the old order survives.
    return FALSE;
  }
  for (CWndTreeItem* child = m_pFirstChild; child; child = child->m_pNext) children.push_back(child);
  // Stable, so children that compare equal keep their current order.
  std::stable_sort(children.begin(), children.end(), less);
  CWndTreeItem* previous = nullptr;
  for (CWndTreeItem* child : children) {
    child->m_pPrev = previous;
    (previous ? previous->m_pNext : m_pFirstChild) = child;
    previous = child;
  }
  // The last child still holds its old next pointer, which could form a cycle. `previous` is
  // non-null because an empty list returned early.
  previous->m_pNext = nullptr;
  m_pLastChild = previous;
  return TRUE;
}

BOOL CWndTreeItem::SortChildren() {
  return SortChildrenBy([](const CWndTreeItem* a, const CWndTreeItem* b) {
    // Compared as unsigned, so a value of -1 sorts last.
    return static_cast<uintptr_t>(a->m_data) < static_cast<uintptr_t>(b->m_data);
  });
}

BOOL CWndTreeItem::SortChildrenCB(PFNTVCOMPARE compare, LPARAM user) {
  if (!compare) return FALSE;
  return SortChildrenBy(
      [compare, user](const CWndTreeItem* a, const CWndTreeItem* b) { return compare(a->m_data, b->m_data, user) < 0; });
}
