// CWndTree: the tree window of the client. It subclasses a dialog's tree-view
// control, keeps its own items and paints everything itself, while speaking
// the tree-view interface (TVITEM records, TVM_ messages, WM_NOTIFY codes).
// Each item keeps the number of rows its shown subtree takes, so positions in
// the visible order are found without walking the whole tree.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <cstdint>

#include "WndTreeItem.h"

// Sent when the item drawn in the top row changes.
#define TVN_FIRSTVISIBLECHANGED (TVN_FIRST - 80)
// Extended style: a check change carries to all descendants.
#define TVS_EX_CHECKDESCENDANTS 0x0800
// In a state mask: the check change applies to the descendants as well.
#define TVIS_CHECKDESCENDANTS 0x0400

class CWndTree;
// Fills the image fields of `item` when the item's own value is -1.
typedef void (*PFNTREEIMAGECALLBACK)(CWndTree* tree, TVITEMW* item, LPVOID userData);

class CWndTree : public CWnd {
  DECLARE_DYNAMIC(CWndTree)
 public:
  CWndTree();
  ~CWndTree() override;

  // ---- Items -----------------------------------------------------------------
  HTREEITEM InsertItem(LPTVINSERTSTRUCTW insert);
  HTREEITEM InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM insertAfter = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  BOOL GetItem(TVITEMW* item);
  BOOL SetItem(TVITEMW* item);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCTSTR text);
  intptr_t GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, intptr_t data);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage);
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  BOOL GetItemExtraImage(HTREEITEM item, int& index) const;
  BOOL SetItemExtraImage(HTREEITEM item, int index);
  BOOL GetCheck(HTREEITEM item) const;
  BOOL SetCheck(HTREEITEM item, BOOL checked = TRUE);
  int GetItemType(HTREEITEM item) const;
  BOOL SetItemType(HTREEITEM item, int type);
  BOOL ItemHasChildren(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetSelectedItem() const { return Handle(m_pSelected); }
  HTREEITEM GetFirstVisibleItem() const { return Handle(m_pFirstVisible); }
  HTREEITEM GetHotItem() const { return Handle(m_pHot); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item);
  HTREEITEM GetLastVisibleItem() const;
  BOOL IsItemVisible(HTREEITEM item);
  LPCTSTR GetTruncatedText(HTREEITEM item);
  HTREEITEM FindLongestTextItem(HTREEITEM first, HTREEITEM end) const;
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL SelectItem(HTREEITEM item);
  BOOL EnsureVisible(HTREEITEM item);
  BOOL SortChildren(HTREEITEM parent);
  BOOL SortChildrenCB(LPTVSORTCB sort);
  void SetFirstVisible(HTREEITEM item);
  UINT GetCount() const { return static_cast<UINT>(m_nCount); }

  CImageList* GetImageList(int index) const;
  CImageList* SetImageList(CImageList* list, int index);
  void SetImageCallback(LPVOID userData, PFNTREEIMAGECALLBACK callback);
  DWORD GetExtendedStyle() const { return m_dwExStyle; }
  DWORD SetExtendedStyle(DWORD mask, DWORD style);

  COLORREF GetBkColor() const { return m_crBk; }
  void SetBkColor(COLORREF color) { m_crBk = color; }
  COLORREF GetTextColor() const { return m_crText; }
  void SetTextColor(COLORREF color) { m_crText = color; }
  int GetIndent() const { return m_nIndent; }
  int GetItemHeight() const { return m_nItemHeight; }
  COLORREF GetItemBkColor(HTREEITEM item) const;
  COLORREF GetItemTextColor(HTREEITEM item) const;
  void SetItemTextColor(HTREEITEM item, COLORREF color);
  HFONT GetItemFont(HTREEITEM item) const;

  // ---- Geometry ----------------------------------------------------------------
  BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL labelOnly);
  HTREEITEM HitTest(TVHITTESTINFO* info);
  HTREEITEM HitTest(CPoint point, UINT* flags);
  int GetVisibleCount() const;
  BOOL InvalidateItem(HTREEITEM item);
  BOOL InvalidateTree();

  virtual BOOL GetItemButtonRect(HTREEITEM item, LPRECT rect);
  virtual BOOL GetItemCheckBoxRect(HTREEITEM item, LPRECT rect);
  virtual BOOL GetItemIconRect(HTREEITEM item, LPRECT rect);
  virtual BOOL GetItemExtraImageRect(HTREEITEM item, LPRECT rect);
  virtual void DrawTree(CDC* pDC);
  virtual void DrawItem(CDC* pDC, HTREEITEM item);
  virtual void DrawItemBackground(CDC* pDC, HTREEITEM item);
  virtual void DrawItemLines(CDC* pDC, HTREEITEM item);
  virtual void DrawItemButton(CDC* pDC, HTREEITEM item);
  virtual void DrawItemCheckBox(CDC* pDC, HTREEITEM item);
  virtual void DrawItemIcon(CDC* pDC, HTREEITEM item);
  virtual void DrawItemText(CDC* pDC, HTREEITEM item);
  virtual void DrawItemExtraImage(CDC* pDC, HTREEITEM item);

  // ---- Scrolling and input --------------------------------------------------------
  void UpdateVScroll();
  void UpdateHScroll();
  void SetHotItem(HTREEITEM item);
  int GetActionCode() const { return m_nAction; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnMouseLeave();
  DECLARE_MESSAGE_MAP()

 private:
  static HTREEITEM Handle(const CWndTreeItem* item) {
    return reinterpret_cast<HTREEITEM>(const_cast<CWndTreeItem*>(item));
  }
  CWndTreeItem* ItemOf(HTREEITEM item) const;
  CWndTreeItem* ParentOf(HTREEITEM parent) const;
  BOOL IsRootHandle(HTREEITEM item) const { return item == nullptr || item == TVI_ROOT; }

  // Visible order.
  CWndTreeItem* NextVisible(const CWndTreeItem* item) const;
  CWndTreeItem* PrevVisible(const CWndTreeItem* item) const;
  CWndTreeItem* FirstTopLevel() const { return m_root.GetFirstChild(); }
  int TotalRows() const { return m_root.GetVisibleRows() - 1; }
  // Index in the visible order from the first top-level item; -1 when hidden.
  int IndexOf(const CWndTreeItem* item) const;
  CWndTreeItem* ItemAt(int index) const;
  CWndTreeItem* MoveBy(CWndTreeItem* item, int delta) const;
  BOOL IsInSubtree(const CWndTreeItem* item, const CWndTreeItem* top) const;
  int RowOf(CWndTreeItem* item);
  int WholeRows() const;

  // Notifications.
  LRESULT Notify(NMHDR* header, UINT code);
  LRESULT NotifyTreeView(UINT code, UINT action, const TVITEMW& oldItem, const TVITEMW& newItem);
  void NotifyPlain(UINT code);
  TVITEMW NotifyRecord(CWndTreeItem* item, UINT mask) const;

  // Geometry helpers.
  int ItemOrigin(const CWndTreeItem* item, const CRect& row) const;
  BOOL HasButton(const CWndTreeItem* item) const;
  int TextWidth(CWndTreeItem* item);
  int LabelRight(CWndTreeItem* item);
  HFONT BoldFontOf(HFONT font) const;
  void ApplyCheck(CWndTreeItem* item, int index, BOOL descendants);
  void OnExpandedChanged(CWndTreeItem* item);
  void OfferWidest(CWndTreeItem* item);
  void FindWidest();
  void RepaintNow();
  void UpdateTip(HTREEITEM item);
  void RestartTip();
  void HandleButton(UINT code, CPoint point);
  // Drag detection as the tree-view control does it: a left press on an
  // item's icon or label that moves past the system's drag distance before
  // the button is let go sends TVN_BEGINDRAGW to the parent.
  void StartPress(CWndTreeItem* item, CPoint point);
  void EndPress();
  bool BeginDragPastThreshold(UINT flags, CPoint point);
  void ScrollRows(int code);
  CRect ClientRect() const;
  void DrawDottedVLine(CDC* pDC, int x, int top, int bottom, COLORREF color);
  void DrawDottedHLine(CDC* pDC, int left, int right, int y, COLORREF color);
  void DrawImage(CDC* pDC, HIMAGELIST list, int index, const CRect& rect);
  CRect RowRect(int row) const;
  int LabelOffset(CWndTreeItem* item);
  BOOL IsFocused() const { return ::GetFocus() == m_hWnd; }

  HFONT m_hFont = nullptr;
  int m_nAction = 0;
  int m_nCount = 0;
  BOOL m_bRedraw = TRUE;
  int m_nIndent = 21;
  int16_t m_nItemHeight = 16;
  DWORD m_dwExStyle = 0;
  COLORREF m_crBk;
  COLORREF m_crText;
  COLORREF m_crLine = RGB(109, 109, 109);
  COLORREF m_crButtonFrame = RGB(145, 145, 145);
  COLORREF m_crButtonGlyph = RGB(75, 99, 167);
  CWndTreeItem* m_pWidest = nullptr;
  CWndTreeItem* m_pSelected = nullptr;
  CWndTreeItem* m_pHot = nullptr;
  CWndTreeItem* m_pFirstVisible = nullptr;
  CWndTreeItem* m_pPressed = nullptr;
  CPoint m_ptPress;
  CWndTreeItem m_root;
  CToolTipCtrl m_toolTip;
  HIMAGELIST m_hImageLists[3] = {nullptr, nullptr, nullptr};
  LPVOID m_pImageCallbackData = nullptr;
  PFNTREEIMAGECALLBACK m_pImageCallback = nullptr;
  HDC m_hMeasureDC = nullptr;
  CString m_strTip;
  BOOL m_bSizing = FALSE;
};
