#include "OleDropTargetEx.h"

#include "OleDropInfo.h"

IMPLEMENT_DYNAMIC(COleDropInfo, CObject)

namespace {

LRESULT SendDropInfo(CWnd* pWnd, UINT message, COleDropInfo& info) {
  return pWnd->SendMessage(message, reinterpret_cast<WPARAM>(&info), 0);
}

}  // namespace

DROPEFFECT COleDropTargetEx::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  COleDropInfo info(pDataObject, dwKeyState, 0, 0, point);
  return static_cast<DROPEFFECT>(SendDropInfo(pWnd, WM_OLE_DRAG_ENTER, info));
}

DROPEFFECT COleDropTargetEx::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  COleDropInfo info(pDataObject, dwKeyState, 0, 0, point);
  return static_cast<DROPEFFECT>(SendDropInfo(pWnd, WM_OLE_DRAG_OVER, info));
}

BOOL COleDropTargetEx::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
  COleDropInfo info(pDataObject, 0, dropEffect, 0, point);
  return static_cast<BOOL>(SendDropInfo(pWnd, WM_OLE_DROP, info));
}

DROPEFFECT COleDropTargetEx::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                      DROPEFFECT dropList, CPoint point) {
  COleDropInfo info(pDataObject, 0, dropDefault, dropList, point);
  return static_cast<DROPEFFECT>(SendDropInfo(pWnd, WM_OLE_DROP_EX, info));
}

void COleDropTargetEx::OnDragLeave(CWnd* pWnd) { pWnd->SendMessage(WM_OLE_DRAG_LEAVE, 0, 0); }
