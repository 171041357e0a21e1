#include "DGTreeCtrl.h"

IMPLEMENT_DYNAMIC(CDGTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CDGTreeCtrl, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_BEGINDRAGW, OnBeginDrag)
ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
END_MESSAGE_MAP()

void CDGTreeCtrl::OnBeginDrag(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_uDragMessage != 0) RunParentDrag(this, m_uDragMessage, reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem);
}

void CDGTreeCtrl::OnRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  if (const HTREEITEM item = HitTest(point, nullptr)) Select(item, TVGN_CARET);
  if (m_uRightClickMessage == 0) return;
  if (CWnd* parent = GetParent()) parent->SendMessage(m_uRightClickMessage, 0, 0);
}
