// A command window that takes device tree nodes ("V_DEV_NODE_DRAG") dropped
// on it: the drop target's messages reach the three drop operations, and a
// drop hands the node's kind and id to AddDevices.
#pragma once

#include "DlgPopupBase.h"
#include "OleDropTargetEx.h"

class CDlgDevDropBase : public CDlgPopupBase {
 public:
  CDlgDevDropBase(UINT nIDTemplate, CWnd* pParent) : CDlgPopupBase(nIDTemplate, pParent) {}

  // 1 (every vehicle), 2 (a group) or 3 (one device or vehicle) and its id.
  virtual void AddDevices(int kind, int id) = 0;

  virtual BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
  virtual DROPEFFECT OnDropEx(COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point);
  virtual DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);

 protected:
  void RegisterDropTarget() { m_dropTarget.Register(this); }

  afx_msg LRESULT OnOleDragOver(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOleDrop(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOleDropEx(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  COleDropTargetEx m_dropTarget;
};
