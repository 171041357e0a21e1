/*
 * Makes a dialog a drop target for device nodes: the drag messages are routed to the handlers
 * here, hovering offers a copy only when the data holds a device node, and a drop reads the node's
 * kind and id and passes them to AddDevices.
 */
#include "DlgDevDropBase.h"

#include "CmdWindowHelpers.h"
#include "OleDropInfo.h"

BEGIN_MESSAGE_MAP(CDlgDevDropBase, CDlgPopupBase)
ON_MESSAGE(WM_OLE_DRAG_OVER, OnOleDragOver)
ON_MESSAGE(WM_OLE_DROP, OnOleDrop)
ON_MESSAGE(WM_OLE_DROP_EX, OnOleDropEx)
END_MESSAGE_MAP()

DROPEFFECT CDlgDevDropBase::OnDragOver(COleDataObject* pDataObject, DWORD, CPoint) {
  return CmdWindow::HasDevNode(pDataObject) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL CDlgDevDropBase::OnDrop(COleDataObject* pDataObject, DROPEFFECT, CPoint) {
  int kind = 0;
  int id = 0;
  if (!CmdWindow::ReadDevNode(pDataObject, &kind, &id)) return FALSE;
  AddDevices(kind, id);
  return TRUE;
}

DROPEFFECT CDlgDevDropBase::OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) {
  // To MFC, -1 means the extended drop was not handled, so OnDrop gets its turn.
  return static_cast<DROPEFFECT>(-1);
}

LRESULT CDlgDevDropBase::OnOleDragOver(WPARAM wParam, LPARAM) { return RouteOleDragOver(this, wParam); }

LRESULT CDlgDevDropBase::OnOleDrop(WPARAM wParam, LPARAM) { return RouteOleDrop(this, wParam); }

LRESULT CDlgDevDropBase::OnOleDropEx(WPARAM wParam, LPARAM) { return RouteOleDropEx(this, wParam); }
