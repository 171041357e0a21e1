#include "TreeDragSource.h"

#include <afxole.h>

#include <cstdlib>
#include <cstring>

bool RunParentDrag(CWnd* tree, UINT message, HTREEITEM item, BOOL* dragging) {
  CWnd* parent = tree->GetParent();
  TreeDragData drag{};
  const LRESULT refused =
      parent != nullptr ? parent->SendMessage(message, reinterpret_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&drag))
                        : 1;
  bool ran = false;
  if (refused == 0) {
    if (dragging != nullptr) *dragging = TRUE;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, drag.bytes);
    if (block != nullptr) {
      if (drag.data != nullptr && drag.bytes != 0) {
        std::memcpy(::GlobalLock(block), drag.data, drag.bytes);
        ::GlobalUnlock(block);
      }
      COleDataSource source;
      source.CacheGlobalData(static_cast<CLIPFORMAT>(drag.format), block);
      source.DoDragDrop(DROPEFFECT_MOVE | DROPEFFECT_COPY);
      ran = true;
    }
  }
  std::free(drag.data);
  return ran;
}
