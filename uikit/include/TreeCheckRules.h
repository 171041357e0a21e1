// The check rules the check-box trees share: a check index (1 unchecked,
// 2 checked, 0 no box) carried down a branch and settled up its ancestors.
#pragma once

#include <afxcmn.h>

namespace TreeCheckRules {

int GetCheckIndex(const CTreeCtrl& tree, HTREEITEM item);
void SetCheckIndex(CTreeCtrl& tree, HTREEITEM item, int index);
// Every descendant with a check box takes `index`.
void ApplyToDescendants(CTreeCtrl& tree, HTREEITEM item, int index);
// After `item` took `index`: the parents follow while all their boxed
// children agree, else every boxed ancestor becomes checked.
void SettleAncestors(CTreeCtrl& tree, HTREEITEM item, int index);

// The space bar's toggle of the caret item: the item and its flipped index
// (2 becomes 1, else 2); false when the caret item has no check box.
bool SpaceToggle(const CTreeCtrl& tree, HTREEITEM& item, int& index);

}  // namespace TreeCheckRules
