/*
 * Stores tree items as nodes owned by a map keyed on handle, and links them as siblings below a
 * root node that is not in the map. Inserting, deleting and sorting relink nodes through LinkAfter
 * and Unlink, which mark the flat list of visible rows as stale. Rows rebuilds that list on the
 * next query, so a run of changes costs one rebuild. Node addresses stay fixed from insertion to
 * deletion, while handles come from a rising counter.
 */
#include "treeview/TreeModel.h"

#include <algorithm>

namespace qc {

TreeModel::TreeModel() {
  root_.state = TVIS_EXPANDED;
  // Insert gives a child its parent's level plus one, so -1 here puts top-level items at level 0.
  root_.level = -1;
}

TreeNode* TreeModel::Find(HTREEITEM handle) const {
  auto found = nodes_.find(handle);
  return found == nodes_.end() ? nullptr : found->second.get();
}

TreeNode* TreeModel::FindParent(HTREEITEM handle) const {
  if (!handle || handle == TVI_ROOT) return const_cast<TreeNode*>(&root_);
  return Find(handle);
}

TreeNode* TreeModel::Insert(TreeNode* parent, HTREEITEM after, std::wstring text, bool textCallback,
                            const Less& sortLess) {
  TreeNode* previous = nullptr;
  auto node = std::make_unique<TreeNode>();
  node->text = std::move(text);
  node->textCallback = textCallback;
  if (after == TVI_FIRST) {
    previous = nullptr;
  } else if (after == TVI_LAST || !after) {
    previous = parent->lastChild;
  } else if (after == TVI_SORT) {
    previous = nullptr;
    // Equal siblings are stepped over, so the new node lands behind them: b inserted into a, b, c
    // goes after the existing b. This needs siblings that are already in order.
    for (TreeNode* child = parent->firstChild; child && !sortLess(*node, *child); child = child->next) {
      previous = child;
    }
  } else {
    previous = Find(after);
    if (!previous || previous->parent != parent) return nullptr;
  }
  node->handle = reinterpret_cast<HTREEITEM>(nextHandle_++);
  node->level = parent->level + 1;
  TreeNode* raw = node.get();
  nodes_.emplace(raw->handle, std::move(node));
  LinkAfter(parent, previous, raw);
  return raw;
}

void TreeModel::LinkAfter(TreeNode* parent, TreeNode* previous, TreeNode* node) {
  node->parent = parent;
  node->previous = previous;
  node->next = previous ? previous->next : parent->firstChild;
  if (node->next) {
    node->next->previous = node;
  } else {
    parent->lastChild = node;
  }
  if (previous) {
    previous->next = node;
  } else {
    parent->firstChild = node;
  }
  rowsValid_ = false;
}

// node->parent is left set, so a delete callback can still read it; the parent is freed later than
// its children.
void TreeModel::Unlink(TreeNode* node) {
  TreeNode* parent = node->parent;
  if (node->previous) {
    node->previous->next = node->next;
  } else {
    parent->firstChild = node->next;
  }
  if (node->next) {
    node->next->previous = node->previous;
  } else {
    parent->lastChild = node->previous;
  }
  node->next = node->previous = nullptr;
  rowsValid_ = false;
}

// Expects a node that is already unlinked. The callback runs while the handle still resolves
// through Find, and the erase then destroys the node.
void TreeModel::FreeSubtree(TreeNode* node, const std::function<void(TreeNode&)>& onDelete) {
  DeleteChildren(node, onDelete);
  onDelete(*node);
  nodes_.erase(node->handle);
}

void TreeModel::DeleteChildren(TreeNode* node, const std::function<void(TreeNode&)>& onDelete) {
  while (TreeNode* child = node->firstChild) {
    Unlink(child);
    FreeSubtree(child, onDelete);
  }
}

void TreeModel::Delete(TreeNode* node, const std::function<void(TreeNode&)>& onDelete) {
  if (node == &root_) {
    DeleteChildren(node, onDelete);
    return;
  }
  Unlink(node);
  FreeSubtree(node, onDelete);
}

void TreeModel::SortChildren(TreeNode* parent, bool recurse, const Less& less) {
  std::vector<TreeNode*> children;
  for (TreeNode* child = parent->firstChild; child; child = child->next) children.push_back(child);
  std::stable_sort(children.begin(), children.end(), [&](TreeNode* a, TreeNode* b) { return less(*a, *b); });
  parent->firstChild = parent->lastChild = nullptr;
  TreeNode* previous = nullptr;
  for (TreeNode* child : children) {
    child->next = nullptr;
    LinkAfter(parent, previous, child);
    previous = child;
  }
  if (recurse) {
    for (TreeNode* child : children) SortChildren(child, true, less);
  }
}

void TreeModel::SetState(TreeNode* node, UINT state, UINT mask) {
  const UINT updated = (node->state & ~mask) | (state & mask);
  // Rows depend on expansion alone, so other state bits leave the list valid.
  if ((updated ^ node->state) & TVIS_EXPANDED) rowsValid_ = false;
  node->state = updated;
}

const std::vector<TreeNode*>& TreeModel::Rows() {
  if (!rowsValid_) {
    // Nodes below a collapsed ancestor are not reached by AppendRows and must read -1 instead of a
    // row from the previous build.
    for (auto& entry : nodes_) entry.second->row = -1;
    rows_.clear();
    AppendRows(&root_);
    rowsValid_ = true;
  }
  return rows_;
}

void TreeModel::AppendRows(TreeNode* parent) {
  for (TreeNode* child = parent->firstChild; child; child = child->next) {
    child->row = static_cast<int>(rows_.size());
    rows_.push_back(child);
    if (child->state & TVIS_EXPANDED) AppendRows(child);
  }
}

int TreeModel::RowOf(TreeNode* node) {
  Rows();
  return node ? node->row : -1;
}

TreeNode* TreeModel::RowAt(int row) {
  const auto& rows = Rows();
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[row] : nullptr;
}

}  // namespace qc
