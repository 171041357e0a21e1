// CWndTreeItem: one item of the owner-drawn tree. The item's handle is its
// address; an item owns its children.
#pragma once

#include <afxwin.h>
#include <commctrl.h>

#include <cstdint>

class CWndTreeItem final {
 public:
  CWndTreeItem();
  ~CWndTreeItem();
  CWndTreeItem(const CWndTreeItem&) = delete;
  CWndTreeItem& operator=(const CWndTreeItem&) = delete;
  // A large fleet's tree holds hundreds of thousands of items: they come from
  // a pool of equal blocks the process keeps, and a freed item's block is
  // handed out again.
  static void* operator new(size_t size);
  static void operator delete(void* item, size_t size) noexcept;

  HTREEITEM Handle() { return reinterpret_cast<HTREEITEM>(this); }
  static CWndTreeItem* FromHandle(HTREEITEM item) { return reinterpret_cast<CWndTreeItem*>(item); }

  CWndTreeItem* GetPrevSibling() const { return m_pPrev; }
  CWndTreeItem* GetNextSibling() const { return m_pNext; }
  CWndTreeItem* GetParent() const { return m_pParent; }
  CWndTreeItem* GetLastChild() const { return m_pLastChild; }
  CWndTreeItem* GetFirstChild() const { return m_pFirstChild; }
  BOOL HasChildren() const { return m_pFirstChild != nullptr; }

  int GetImage() const { return m_nImage; }
  void SetImage(int image) { m_nImage = image; }
  int GetExtraImage() const { return m_nExtraImage; }
  void SetExtraImage(int image) { m_nExtraImage = image; }
  int GetSelectedImage() const { return m_nSelectedImage; }
  void SetSelectedImage(int image) { m_nSelectedImage = image; }
  int GetChildCount() const { return m_nChildCount; }
  UINT GetState() const { return m_uState; }
  // Changing the expanded bit keeps the visible-row counts of the ancestors right.
  void SetState(UINT state);
  BOOL IsExpanded() const { return (m_uState & TVIS_EXPANDED) != 0; }
  int GetCheckIndex() const { return static_cast<int>((m_uState & TVIS_STATEIMAGEMASK) >> 12); }
  intptr_t GetData() const { return m_data; }
  void SetData(intptr_t data) { m_data = data; }
  const CString& GetText() const { return m_strText; }
  void SetText(LPCTSTR text);
  HFONT GetFont() const { return m_hFont; }
  void SetFont(HFONT font) {
    m_hFont = font;
    m_nTextWidth = -1;
  }
  COLORREF GetBkColor() const { return m_crBk; }
  void SetBkColor(COLORREF color) { m_crBk = color; }
  COLORREF GetTextColor() const { return m_crText; }
  void SetTextColor(COLORREF color) { m_crText = color; }
  // The owner's kind of item: 0 until set; the first value set stays.
  BOOL HasType() const { return m_bTypeSet; }
  int GetType() const { return m_nType; }
  void SetType(int type) {
    m_nType = type;
    m_bTypeSet = TRUE;
  }

  // Linking: the item becomes a child of `parent` after `after` (null: first).
  void LinkUnder(CWndTreeItem* parent, CWndTreeItem* after);
  // Takes the item out of its parent's child list (the subtree stays with it).
  void Unlink();
  // Deletes every child with its subtree.
  void DeleteChildren();

  // Sorts the children by item data as unsigned values, stably.
  BOOL SortChildren();
  // Sorts the children with the owner's compare function, stably.
  BOOL SortChildrenCB(PFNTVCOMPARE compare, LPARAM user);

  // Number of ancestors below the hidden root.
  int GetLevel() const { return m_nLevel; }
  // Rows this item and its shown descendants take in the visible order.
  int GetVisibleRows() const { return m_nVisibleRows; }
  // The label width measured for the item's font and boldness; -1 when not measured.
  int GetCachedTextWidth() const { return m_nTextWidth; }
  void SetCachedTextWidth(int width) { m_nTextWidth = width; }

 private:
  template <class Less>
  BOOL SortChildrenBy(Less less);
  void AddVisibleRows(int delta);
  int ChildrenRows() const;

  CWndTreeItem* m_pPrev = nullptr;
  CWndTreeItem* m_pNext = nullptr;
  CWndTreeItem* m_pParent = nullptr;
  CWndTreeItem* m_pLastChild = nullptr;
  CWndTreeItem* m_pFirstChild = nullptr;
  int m_nImage = -1;
  int m_nExtraImage = -1;
  int m_nSelectedImage = -1;
  int m_nChildCount = 0;
  UINT m_uState = 0;
  intptr_t m_data = 0;
  CString m_strText;
  HFONT m_hFont = nullptr;
  COLORREF m_crBk;
  COLORREF m_crText;
  int m_nType = 0;
  BOOL m_bTypeSet = FALSE;
  int m_nLevel = -1;
  int m_nVisibleRows = 1;
  int m_nTextWidth = -1;
};
