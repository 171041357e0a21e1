#include "TreeCheckRules.h"

namespace TreeCheckRules {

int GetCheckIndex(const CTreeCtrl& tree, HTREEITEM item) {
  return static_cast<int>(tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12);
}

void SetCheckIndex(CTreeCtrl& tree, HTREEITEM item, int index) {
  tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(index), TVIS_STATEIMAGEMASK);
}

void ApplyToDescendants(CTreeCtrl& tree, HTREEITEM item, int index) {
  for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
    if (GetCheckIndex(tree, child) != 0) SetCheckIndex(tree, child, index);
    ApplyToDescendants(tree, child, index);
  }
}

bool SpaceToggle(const CTreeCtrl& tree, HTREEITEM& item, int& index) {
  item = tree.GetSelectedItem();
  const int current = item ? GetCheckIndex(tree, item) : 0;
  if (current == 0) return false;
  index = current == 2 ? 1 : 2;
  return true;
}

namespace {

bool SiblingsAgree(const CTreeCtrl& tree, HTREEITEM item, int index) {
  for (HTREEITEM next = tree.GetNextSiblingItem(item); next; next = tree.GetNextSiblingItem(next)) {
    const int other = GetCheckIndex(tree, next);
    if (other != 0 && other != index) return false;
  }
  for (HTREEITEM previous = tree.GetPrevSiblingItem(item); previous; previous = tree.GetPrevSiblingItem(previous)) {
    const int other = GetCheckIndex(tree, previous);
    if (other != 0 && other != index) return false;
  }
  return true;
}

}  // namespace

void SettleAncestors(CTreeCtrl& tree, HTREEITEM item, int index) {
  for (HTREEITEM parent = tree.GetParentItem(item); parent; item = parent, parent = tree.GetParentItem(item)) {
    if (!SiblingsAgree(tree, item, index)) {
      for (HTREEITEM up = parent; up; up = tree.GetParentItem(up)) {
        if (GetCheckIndex(tree, up) != 0) SetCheckIndex(tree, up, 2);
      }
      return;
    }
    if (GetCheckIndex(tree, parent) != 0) SetCheckIndex(tree, parent, index);
  }
}

}  // namespace TreeCheckRules
