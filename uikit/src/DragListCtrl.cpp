#include "DragListCtrl.h"

namespace {

const UINT_PTR kHoldTimer = 1;
const UINT kHoldMilliseconds = 300;

}  // namespace

IMPLEMENT_DYNAMIC(CDragListCtrl, CXListCtrl)

BEGIN_MESSAGE_MAP(CDragListCtrl, CXListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

void CDragListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  SetTimer(kHoldTimer, kHoldMilliseconds, nullptr);
  CXListCtrl::OnLButtonDown(flags, point);
}

void CDragListCtrl::OnLButtonUp(UINT flags, CPoint point) {
  KillTimer(kHoldTimer);
  CXListCtrl::OnLButtonUp(flags, point);
}

void CDragListCtrl::OnTimer(UINT_PTR id) {
  if (id == kHoldTimer) {
    KillTimer(kHoldTimer);
    if (m_uHoldMessage != 0) {
      if (CWnd* parent = GetParent()) parent->SendMessage(m_uHoldMessage, 0, 0);
    }
  }
  CXListCtrl::OnTimer(id);
}
