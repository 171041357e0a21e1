// The tree view control ("SysTreeView32"): items in a hierarchy with
// expansion, selection, check boxes, scrolling, keyboard and mouse handling,
// custom draw and a tooltip for labels that do not fit.
#pragma once

#include <commctrl.h>

#include <string>

#include "treeview/TreeModel.h"

namespace qc {

class TreeView {
 public:
  TreeView(HWND hwnd, const CREATESTRUCTW* create);
  ~TreeView();
  TreeView(const TreeView&) = delete;
  TreeView& operator=(const TreeView&) = delete;

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct RowLayout {
    RECT row;
    RECT button;  // the indent cell of the item's own level
    RECT stateIcon;
    RECT icon;
    RECT label;
  };

  LRESULT HandleTreeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);

  // Items.
  HTREEITEM InsertItem(const TVINSERTSTRUCTW* insert);
  BOOL DeleteItem(HTREEITEM handle);
  BOOL GetItem(TVITEMW* item);
  BOOL SetItem(const TVITEMW* item);
  HTREEITEM GetNextItem(HTREEITEM handle, UINT code);
  BOOL SelectItem(UINT code, HTREEITEM handle);
  BOOL SortChildren(HTREEITEM parent, bool recurse);
  BOOL SortChildrenCB(const TVSORTCB* sort, bool recurse);
  BOOL GetItemRect(RECT* rect, bool labelOnly);
  HTREEITEM HitTest(TVHITTESTINFO* info);
  bool Expand(TreeNode* node, UINT code, bool byUser);
  bool Select(TreeNode* node, UINT action);
  void SetDropTarget(TreeNode* node);
  bool EnsureVisible(TreeNode* node);
  void ForgetNode(const TreeNode& node);
  void ToggleCheck(TreeNode* node);

  // Text, images and children as the owner gives them.
  std::wstring DisplayText(TreeNode* node);
  int DisplayImage(TreeNode* node, bool selected);
  bool HasChildren(TreeNode* node);
  int TextWidth(TreeNode* node);

  // Notifications.
  LRESULT NotifyTreeView(UINT code, UINT action, TreeNode* oldNode, TreeNode* newNode, POINT drag = {});
  LRESULT NotifySimple(UINT code);

  // Geometry and scrolling.
  int ItemHeight();
  void ForgetMeasurements();
  int PageRows();
  int LevelLeft(const TreeNode* node);
  RowLayout Layout(TreeNode* node);
  TreeNode* NodeAtY(int y);
  void Relayout();
  void EnsureLayout();
  void UpdateScrollBars();
  void SetTop(int top);
  void SetScrollX(int x);
  void OnScroll(int bar, WPARAM wParam);
  void Redraw();

  // Input.
  void OnButtonDown(UINT message, LPARAM lParam);
  void OnButtonUp(UINT message, LPARAM lParam);
  void OnDoubleClick(UINT message, LPARAM lParam);
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  void OnMouseWheel(WPARAM wParam);
  void OnKeyDown(WPARAM key);
  void SetHot(TreeNode* node);
  void UpdateTip(TreeNode* node, UINT message, WPARAM wParam, LPARAM lParam);

  // Painting.
  void Paint(HDC dc, const RECT& update);
  void PaintRow(HDC dc, TreeNode* node, bool customItems, HFONT font);
  void PaintLines(HDC dc, TreeNode* node, const RowLayout& layout);
  void PaintButton(HDC dc, TreeNode* node, const RowLayout& layout);
  COLORREF Background() const;
  COLORREF TextColor() const;
  HFONT Font() const;
  HFONT BoldFont();
  HIMAGELIST MakeCheckBoxImages();

  HWND hwnd_;
  TreeModel model_;
  TreeNode* caret_ = nullptr;
  TreeNode* dropTarget_ = nullptr;
  TreeNode* hot_ = nullptr;
  TreeNode* insertMark_ = nullptr;
  bool insertMarkAfter_ = false;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  HIMAGELIST normalImages_ = nullptr;
  HIMAGELIST stateImages_ = nullptr;
  HIMAGELIST ownCheckBoxes_ = nullptr;
  HWND tooltip_ = nullptr;
  bool ownTooltip_ = false;
  TreeNode* tipNode_ = nullptr;
  int indent_ = 19;
  int customItemHeight_ = 0;
  int defaultItemHeight_ = 0;  // 0 until measured
  int fontGeneration_ = 1;     // changes whenever cached text widths go stale
  int top_ = 0;
  int scrollX_ = 0;
  int wheelRemainder_ = 0;
  COLORREF background_ = CLR_NONE;
  COLORREF text_ = CLR_NONE;
  COLORREF line_ = CLR_DEFAULT;
  COLORREF insertMarkColor_ = CLR_DEFAULT;
  DWORD extendedStyle_ = 0;
  bool redraw_ = true;
  bool layoutDirty_ = true;
  bool deleting_ = false;
  bool trackingLeave_ = false;
  // The press that may turn into a click or a drag.
  UINT pressButton_ = 0;
  POINT pressPoint_{};
  HTREEITEM pressItem_ = nullptr;
  UINT pressFlags_ = 0;
};

}  // namespace qc
