// The items of a tree view: handles that are never reused, sibling links,
// and the visible order (the rows a fully scrolled tree would show).
#pragma once

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qc {

struct TreeNode {
  HTREEITEM handle = nullptr;
  TreeNode* parent = nullptr;
  TreeNode* firstChild = nullptr;
  TreeNode* lastChild = nullptr;
  TreeNode* next = nullptr;
  TreeNode* previous = nullptr;
  std::wstring text;
  bool textCallback = false;
  int image = 0;
  int selectedImage = 0;
  UINT state = 0;
  // I_CHILDRENAUTO until an owner sets it: then real children decide.
  int children = I_CHILDRENAUTO;
  LPARAM lParam = 0;
  int level = 0;
  int row = -1;  // index in the visible order, -1 when hidden
  int textWidth = 0;
  int widthGeneration = 0;  // textWidth holds for the tree's font generation of this value
};

class TreeModel {
 public:
  TreeModel();

  TreeNode* Root() { return &root_; }
  // The live item behind a handle; null for deleted, special or unknown handles.
  TreeNode* Find(HTREEITEM handle) const;
  // TVI_ROOT and null name the hidden root, anything else must be live.
  TreeNode* FindParent(HTREEITEM handle) const;
  int Count() const { return static_cast<int>(nodes_.size()); }

  using Less = std::function<bool(const TreeNode&, const TreeNode&)>;
  // Links a new node below `parent` at `after` (TVI_FIRST, TVI_LAST, TVI_SORT
  // or a child of `parent`); null when `after` is neither.
  TreeNode* Insert(TreeNode* parent, HTREEITEM after, std::wstring text, bool textCallback, const Less& sortLess);
  // Calls `onDelete` for every node of the subtree, children first, then frees them.
  void Delete(TreeNode* node, const std::function<void(TreeNode&)>& onDelete);
  void DeleteChildren(TreeNode* node, const std::function<void(TreeNode&)>& onDelete);
  // Stable sort of the children (and their descendants when `recurse`).
  void SortChildren(TreeNode* parent, bool recurse, const Less& less);

  void SetState(TreeNode* node, UINT state, UINT mask);
  bool IsExpanded(const TreeNode* node) const { return node == &root_ || (node->state & TVIS_EXPANDED); }

  // The visible order, rebuilt after any change of structure or expansion.
  const std::vector<TreeNode*>& Rows();
  // The row of a node, or -1 when an ancestor is collapsed.
  int RowOf(TreeNode* node);
  TreeNode* RowAt(int row);
  void InvalidateRows() { rowsValid_ = false; }

 private:
  void Unlink(TreeNode* node);
  void LinkAfter(TreeNode* parent, TreeNode* previous, TreeNode* node);
  void FreeSubtree(TreeNode* node, const std::function<void(TreeNode&)>& onDelete);
  void AppendRows(TreeNode* parent);

  TreeNode root_;
  std::unordered_map<HTREEITEM, std::unique_ptr<TreeNode>> nodes_;
  uintptr_t nextHandle_ = 0x10000;
  std::vector<TreeNode*> rows_;
  bool rowsValid_ = false;
};

}  // namespace qc
