// CDGTreeCtrl: a tree-view control that hands drags and right clicks to its
// parent through message numbers the parent chooses. A begin-drag asks the
// parent for the data (see TreeDragSource.h); a right click selects the item
// under the cursor, then tells the parent.
#pragma once

#include <afxcmn.h>

#include "TreeDragSource.h"

class CDGTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CDGTreeCtrl)
 public:
  CDGTreeCtrl() = default;

  // 0: no message, no drag.
  void SetDragMessage(UINT message) { m_uDragMessage = message; }
  void SetRightClickMessage(UINT message) { m_uRightClickMessage = message; }

 protected:
  afx_msg void OnBeginDrag(NMHDR* header, LRESULT* result);
  afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  UINT m_uDragMessage = 0;
  UINT m_uRightClickMessage = 0;
};
