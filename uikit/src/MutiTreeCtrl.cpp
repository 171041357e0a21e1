#include "MutiTreeCtrl.h"

#include "TreeCheckRules.h"

IMPLEMENT_DYNAMIC(CMutiTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CMutiTreeCtrl, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(TVN_KEYDOWN, OnTreeKeyDown)
END_MESSAGE_MAP()

BOOL CMutiTreeCtrl::SetCheckState(HTREEITEM item, UINT state, UINT stateMask, BOOL descendants) {
  const BOOL result = SetItemState(item, state, stateMask);
  const int index = TreeCheckRules::GetCheckIndex(*this, item);
  if (index != 0) {
    if (descendants) TreeCheckRules::ApplyToDescendants(*this, item, index);
    TreeCheckRules::SettleAncestors(*this, item, index);
  }
  if (CWnd* parent = GetParent()) parent->SendMessage(m_uChangeMessage, 0, 0);
  return result;
}

void CMutiTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
  const HTREEITEM item = HitTest(point, &m_uLastHitFlags);
  if (item && (m_uLastHitFlags & TVHT_ONITEMSTATEICON)) {
    const UINT state = TreeCheckRules::GetCheckIndex(*this, item) == 2 ? 0x1000 : 0x2000;
    SetCheckState(item, state, TVIS_STATEIMAGEMASK, TRUE);
  }
  if (item) Select(item, TVGN_CARET);
  CTreeCtrl::OnLButtonDown(flags, point);
}

void CMutiTreeCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  HTREEITEM item = nullptr;
  int index = 0;
  if (key == VK_SPACE && TreeCheckRules::SpaceToggle(*this, item, index)) {
    SetCheckState(item, INDEXTOSTATEIMAGEMASK(index), TVIS_STATEIMAGEMASK, TRUE);
    return;
  }
  CTreeCtrl::OnKeyDown(key, repeat, flags);
}

void CMutiTreeCtrl::OnClick(NMHDR*, LRESULT* result) { *result = (m_uLastHitFlags & TVHT_ONITEMSTATEICON) ? 1 : 0; }

void CMutiTreeCtrl::OnTreeKeyDown(NMHDR*, LRESULT* result) { *result = 0; }
