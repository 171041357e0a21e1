// The drag of a tree control whose parent supplies the data: the parent
// answers the tree's drag message (wParam the dragged item, lParam a zeroed
// TreeDragData) with 0 and a block it allocated with malloc; the tree drags a
// copy of the block under the record's clipboard format.
#pragma once

#include <afxcmn.h>

#include <cstdint>

struct TreeDragData {
  void* data;
  uint32_t bytes;
  uint32_t format;
};

// Drags a global copy of `bytes` bytes of `data` under `format` (move or
// copy); false when no memory could be had for the copy.
bool DragGlobalCopy(UINT format, const void* data, uint32_t bytes);

// Asks the parent for the data of `item` and runs the drag (move or copy)
// when it answers 0; `dragging`, when given, is set before the drag runs.
// The parent's block is freed whatever happened. True when a drag ran.
bool RunParentDrag(CWnd* tree, UINT message, HTREEITEM item, BOOL* dragging = nullptr);
