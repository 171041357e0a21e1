#include "MainWndDragger.h"

#include "LayoutMgr.h"

void CMainWndDragger::Begin(CWnd* bar, CPoint point, const RECT* confine) {
  if (CLayoutMgr::GetInstance()->IsRepositionMax() || m_bDragging) return;
  bar->SetCapture();
  m_bDragging = TRUE;
  m_ptLast = point;
  bar->ClientToScreen(&m_ptLast);
  if (confine != nullptr) ClipCursor(confine);
}

void CMainWndDragger::Move(CWnd* bar, UINT flags, CPoint point) {
  if (m_bDragging && flags == MK_LBUTTON) MoveMainWindow(bar, point);
}

void CMainWndDragger::End(CWnd* bar, CPoint point) {
  if (!m_bDragging) return;
  MoveMainWindow(bar, point);
  m_bDragging = FALSE;
  ReleaseCapture();
  ClipCursor(nullptr);
  bar->SetFocus();
}

// The bar moves with the window, so its client point is taken to the screen
// at each step.
void CMainWndDragger::MoveMainWindow(CWnd* bar, CPoint point) {
  bar->ClientToScreen(&point);
  CWnd* mainWnd = bar->GetParent();
  CRect rect;
  mainWnd->GetWindowRect(&rect);
  rect.OffsetRect(point - m_ptLast);
  mainWnd->MoveWindow(&rect, TRUE);
  m_ptLast = point;
}
