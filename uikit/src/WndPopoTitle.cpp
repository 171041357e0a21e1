#include "WndPopoTitle.h"

#include "GlobalFont.h"
#include "MemDCEx.h"
#include "PathManager.h"

IMPLEMENT_DYNAMIC(CWndPopoTitle, CWnd)

BEGIN_MESSAGE_MAP(CWndPopoTitle, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_DESTROY()
END_MESSAGE_MAP()

int CWndPopoTitle::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (m_bBottom) return 0;
  m_btnClose.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, CRect(), this, IDC_CLOSE_BUTTON);
  const CString folder = GetCurThemeFolder();
  const CString normal = folder + L"dlg_btn_exit.jpg";
  const CString over = folder + L"dlg_btn_exit_over.jpg";
  m_btnClose.SetImages(normal, over, over, normal);
  return 0;
}

void CWndPopoTitle::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_btnClose.GetSafeHwnd()) {
    CRect button;
    m_btnClose.GetClientRect(&button);
    m_btnClose.MoveWindow(cx - 5 - button.Width(), 4, button.Width(), button.Height(), TRUE);
  }
  if (CPathManager::GetInstance()->IsFlatDesign()) return;
  // Only the outer corners are rounded: the rectangle reaches 6 pixels past the inner edge.
  HRGN region = m_bBottom ? CreateRoundRectRgn(0, -6, cx + 1, cy + 1, 6, 6)
                          : CreateRoundRectRgn(0, 0, cx + 1, cy + 6, 6, 6);
  SetWindowRgn(region, TRUE);
}

BOOL CWndPopoTitle::OnEraseBkgnd(CDC*) { return TRUE; }

void CWndPopoTitle::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCEx dc(&paint, client);
  const CPathManager* skin = CPathManager::GetInstance();
  skin->DrawBarGradient(&dc, client, m_bBottom);
  if (m_bBottom || !GetParent()) return;
  CString caption;
  GetParent()->GetWindowText(caption);
  HGDIOBJ oldFont = dc.SelectObject(CGlobalFont::Instance().GetNormalFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(skin->m_dwRGBWndPopoTitle[2]);
  CRect text(10, 4, client.right - 100, 26);
  dc.DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  dc.SelectObject(oldFont);
}

BOOL CWndPopoTitle::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_CLOSE_BUTTON && HIWORD(wParam) == BN_CLICKED) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_CLOSE);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CWndPopoTitle::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  if (m_bDragging) return;
  SetCapture();
  m_bDragging = 1;
  GetCursorPos(&m_ptLast);
  CRect limit(0, 0, GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED));
  ClipCursor(&limit);
}

void CWndPopoTitle::MoveParentToCursor() {
  CWnd* parent = GetParent();
  CPoint cursor;
  GetCursorPos(&cursor);
  if (parent && cursor != m_ptLast) {
    CRect rect;
    parent->GetWindowRect(&rect);
    rect.OffsetRect(cursor.x - m_ptLast.x, cursor.y - m_ptLast.y);
    parent->MoveWindow(&rect, TRUE);
  }
  m_ptLast = cursor;
}

void CWndPopoTitle::OnMouseMove(UINT nFlags, CPoint point) {
  CWnd::OnMouseMove(nFlags, point);
  if (m_bDragging && (nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON) MoveParentToCursor();
}

void CWndPopoTitle::OnLButtonUp(UINT nFlags, CPoint point) {
  CWnd::OnLButtonUp(nFlags, point);
  if (!m_bDragging) return;
  MoveParentToCursor();
  m_bDragging = 0;
  ReleaseCapture();
  ClipCursor(nullptr);
  SetFocus();
}

void CWndPopoTitle::OnDestroy() {
  CWnd::OnDestroy();
  if (m_btnClose.GetSafeHwnd()) m_btnClose.DestroyWindow();
}
