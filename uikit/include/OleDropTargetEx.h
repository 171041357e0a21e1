// COleDropTargetEx: turns every drag-and-drop callback of its window into a
// message sent to that window, so each dialog handles drops in its own
// message map. wParam points to a COleDropInfo on the sender's stack.
#pragma once

#include <afxole.h>

enum {
  WM_OLE_DRAG_ENTER = 3000,
  WM_OLE_DRAG_OVER = 3001,
  WM_OLE_DROP = 3002,
  WM_OLE_DROP_EX = 3003,
  WM_OLE_DRAG_LEAVE = 3004,
};

class COleDropTargetEx : public COleDropTarget {
 public:
  COleDropTargetEx() = default;
  ~COleDropTargetEx() override = default;

  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
  DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;
};
