#include "TreeDragSource.h"

#include <afxole.h>

#include <cstdlib>
#include <cstring>

bool DragGlobalCopy(UINT format, const void* data, uint32_t bytes) {
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return false;
  if (data != nullptr && bytes != 0) {
    std::memcpy(::GlobalLock(block), data, bytes);
    ::GlobalUnlock(block);
  }
  COleDataSource source;
  source.CacheGlobalData(static_cast<CLIPFORMAT>(format), block);
  source.DoDragDrop(DROPEFFECT_MOVE | DROPEFFECT_COPY);
  return true;
}

bool RunParentDrag(CWnd* tree, UINT message, HTREEITEM item, BOOL* dragging) {
  CWnd* parent = tree->GetParent();
  TreeDragData drag{};
  const LRESULT refused =
      parent != nullptr ? parent->SendMessage(message, reinterpret_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&drag))
                        : 1;
  bool ran = false;
  if (refused == 0) {
    if (dragging != nullptr) *dragging = TRUE;
    ran = DragGlobalCopy(drag.format, drag.data, drag.bytes);
  }
  std::free(drag.data);
  return ran;
}
