#include "VoTreeCtrl.h"

#include "TreeCheckRules.h"

IMPLEMENT_DYNAMIC(CVoTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CVoTreeCtrl, CTreeCtrl)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_NOTIFY_REFLECT(TVN_BEGINDRAGW, OnBeginDrag)
ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

void CVoTreeCtrl::Observe(int code, LPARAM value) {
  if (m_hObserver && ::IsWindow(m_hObserver)) ::SendMessageW(m_hObserver, m_uObserverMessage, code, value);
}

LRESULT CVoTreeCtrl::SendToParent(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* parent = GetParent();
  return parent ? parent->SendMessage(message, wParam, lParam) : 0;
}

BOOL CVoTreeCtrl::SetCheckState(HTREEITEM item, UINT state, UINT stateMask, BOOL descendants) {
  const BOOL result = SetItemState(item, state, stateMask);
  const int index = TreeCheckRules::GetCheckIndex(*this, item);
  if (index == 0) return result;
  if (descendants) TreeCheckRules::ApplyToDescendants(*this, item, index);
  TreeCheckRules::SettleAncestors(*this, item, index);
  if (CWnd* parent = GetParent()) parent->PostMessage(m_uCheckMessage, reinterpret_cast<WPARAM>(item), index);
  return result;
}

BOOL CVoTreeCtrl::IsItemVisible(HTREEITEM item) const {
  CRect rect, client;
  if (!GetItemRect(item, &rect, FALSE)) return FALSE;
  GetClientRect(&client);
  return CRect().IntersectRect(&rect, &client);
}

int CVoTreeCtrl::OnCreate(LPCREATESTRUCT) { return Default() == -1 ? -1 : 0; }

void CVoTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
  EnableWindow(FALSE);
  m_uLastHitFlags = 0;
  const HTREEITEM item = HitTest(point, &m_uLastHitFlags);
  if (item && (m_uLastHitFlags & TVHT_ONITEMSTATEICON)) {
    Observe(OBSERVE_CHECK_BEGIN, 0);
    const int index = TreeCheckRules::GetCheckIndex(*this, item) == 2 ? 1 : 2;
    int allowed = 1;
    if (m_pfnApproval) m_pfnApproval(item, index, &allowed, m_approvalData);
    if (allowed) {
      SetCheckState(item, INDEXTOSTATEIMAGEMASK(index), TVIS_STATEIMAGEMASK, TRUE);
      Observe(OBSERVE_ITEM_CLICK, reinterpret_cast<LPARAM>(item));
      SendToParent(m_uClickMessage, reinterpret_cast<WPARAM>(item), 1);
    }
    Observe(OBSERVE_CHECK_END, 0);
    EnableWindow(TRUE);
    return;
  }
  if (item && m_uLastHitFlags == TVHT_ONITEMLABEL) {
    Observe(OBSERVE_ITEM_CLICK, reinterpret_cast<LPARAM>(item));
    SendToParent(m_uClickMessage, reinterpret_cast<WPARAM>(item), 0);
  }
  const UINT hitParts = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT;
  if (item && (m_uLastHitFlags & hitParts)) {
    Observe(OBSERVE_ITEM_HIT, reinterpret_cast<LPARAM>(item));
    if (m_uHitMessage) SendToParent(m_uHitMessage, reinterpret_cast<WPARAM>(item), 0);
    const DWORD style = GetStyle();
    if ((style & TVS_HASLINES) && (style & TVS_FULLROWSELECT) &&
        (m_uLastHitFlags & (TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT))) {
      Select(item, TVGN_CARET);
    }
  }
  EnableWindow(TRUE);
  CTreeCtrl::OnLButtonDown(flags, point);
}

void CVoTreeCtrl::OnLButtonUp(UINT flags, CPoint point) {
  m_bDragging = FALSE;
  CTreeCtrl::OnLButtonUp(flags, point);
}

void CVoTreeCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  HTREEITEM item = nullptr;
  int index = 0;
  if (key == VK_SPACE && TreeCheckRules::SpaceToggle(*this, item, index)) {
    SetCheckState(item, INDEXTOSTATEIMAGEMASK(index), TVIS_STATEIMAGEMASK, TRUE);
    return;
  }
  CTreeCtrl::OnKeyDown(key, repeat, flags);
}

void CVoTreeCtrl::OnBeginDrag(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_uDragMessage == 0) return;
  const auto* tree = reinterpret_cast<NMTREEVIEWW*>(header);
  RunParentDrag(this, m_uDragMessage, tree->itemNew.hItem, &m_bDragging);
}

void CVoTreeCtrl::OnRightClick(NMHDR*, LRESULT* result) {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  const HTREEITEM item = HitTest(point, nullptr);
  if (item) Select(item, TVGN_CARET);
  if (!(m_uLastHitFlags & TVHT_ONITEMSTATEICON)) {
    Observe(OBSERVE_ITEM_CLICK, reinterpret_cast<LPARAM>(item));
    SendToParent(m_uClickMessage, reinterpret_cast<WPARAM>(item), 0);
  }
  Observe(OBSERVE_RCLICK, 0);
  SendToParent(m_uRightClickMessage, 0, 0);
  *result = 0;
}

void CVoTreeCtrl::OnClick(NMHDR*, LRESULT* result) { *result = (m_uLastHitFlags & TVHT_ONITEMSTATEICON) ? 1 : 0; }

bool CVoTreeCtrl::VisibleRangeChanged() {
  const int count = static_cast<int>(GetVisibleCount());
  const HTREEITEM first = GetFirstVisibleItem();
  if (count <= 0 || !first) return false;
  if (first != m_hFirstVisible) {
    m_hFirstVisible = first;
    return true;
  }
  CRect client;
  GetClientRect(&client);
  HTREEITEM last = HitTest(CPoint(client.right - 1, client.bottom - 1), nullptr);
  if (!last) {
    last = first;
    for (int i = 1; i < count; ++i) {
      const HTREEITEM next = GetNextVisibleItem(last);
      if (!next) break;
      last = next;
    }
  }
  if (last == m_hLastVisible) return false;
  m_hLastVisible = last;
  return true;
}

LRESULT CVoTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != TVM_GETNEXTITEM && message != TVM_GETVISIBLECOUNT && message != TVM_HITTEST && m_hWnd) {
    const DWORD now = ::GetTickCount();
    if (!m_bRangeChecked || now - m_dwLastRangeCheck > 100) {
      m_bRangeChecked = true;
      if (VisibleRangeChanged()) Observe(OBSERVE_VISIBLE_RANGE, 0);
      m_dwLastRangeCheck = now;
    }
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}
