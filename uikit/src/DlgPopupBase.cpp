#include "DlgPopupBase.h"

#include "DrawHelpers.h"
#include "PathManager.h"
#include "ProgramResources.h"

IMPLEMENT_DYNAMIC(CDlgPopupBase, CDialog)

BEGIN_MESSAGE_MAP(CDlgPopupBase, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_NCHITTEST()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

CDlgPopupBase::CDlgPopupBase(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
  RegisterProgramResources();
}

CDlgPopupBase::~CDlgPopupBase() = default;

int CDlgPopupBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDialog::OnCreate(lpCreateStruct) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  const DWORD style = WS_CHILD | WS_VISIBLE;
  if (!m_wndTitle.GetSafeHwnd()) {
    m_wndTitle.Create(nullptr, L"", style, CRect(client.left + 1, client.top + 1, client.right - 1, client.top + 31),
                      this, IDC_POPUP_BAR);
  }
  if (!m_wndBottom.GetSafeHwnd()) {
    m_wndBottom.Create(nullptr, L"", style,
                       CRect(client.left + 1, client.bottom - 11, client.right - 1, client.bottom - 1), this,
                       IDC_POPUP_BAR);
  }
  OnCreatePopup(lpCreateStruct);
  return 0;
}

BOOL CDlgPopupBase::OnInitDialog() {
  CDialog::OnInitDialog();
  m_shadow.Create(GetSafeHwnd());
  return TRUE;
}

void CDlgPopupBase::MoveCtrl(int x, int y, CWnd* pWnd) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return;
  MoveWndTo(x, y, pWnd);
  pWnd->Invalidate();
}

BOOL CDlgPopupBase::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgPopupBase::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  CPathManager::GetInstance()->DrawPopupBody(&memory, client);
  DrawClient(&memory);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void CDlgPopupBase::PlaceBars(int cx, int cy) {
  if (m_wndTitle.GetSafeHwnd()) m_wndTitle.MoveWindow(1, 1, cx - 2, kTitleHeight, TRUE);
  if (m_wndBottom.GetSafeHwnd()) m_wndBottom.MoveWindow(1, cy - 11, cx - 2, kBottomHeight, TRUE);
}

void CDlgPopupBase::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  PlaceBars(cx, cy);
  OnSizeClient(nType, cx, cy);
  if (!CPathManager::GetInstance()->IsFlatDesign()) SetRoundWndRgn(this);
  Invalidate(TRUE);
}

void CDlgPopupBase::PostToMainWindow(WPARAM code) {
  CWinThread* thread = AfxGetThread();
  CWnd* main = thread ? thread->m_pMainWnd : nullptr;
  if (main && main->GetSafeHwnd()) main->PostMessage(WM_WAITING_WINDOW_DONE, code, 0);
}

void CDlgPopupBase::OnClose() {
  PostToMainWindow(16);
  CDialog::OnClose();
}

void CDlgPopupBase::OnDestroy() {
  CDialog::OnDestroy();
  PostToMainWindow(2);
  if (m_wndTitle.GetSafeHwnd()) m_wndTitle.DestroyWindow();
  if (m_wndBottom.GetSafeHwnd()) m_wndBottom.DestroyWindow();
}

// The title bar draws the window's text: a shown pop-up given a new title
// draws the new one at once.
LRESULT CDlgPopupBase::OnSetText(WPARAM, LPARAM) {
  const LRESULT result = Default();
  if (m_wndTitle.GetSafeHwnd()) m_wndTitle.Invalidate();
  return result;
}

LRESULT CDlgPopupBase::OnNcHitTest(CPoint point) {
  const LRESULT hit = CDialog::OnNcHitTest(point);
  return hit == HTCLIENT ? HTCAPTION : hit;
}

HBRUSH CDlgPopupBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_STATIC) return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  const CPathManager* skin = CPathManager::GetInstance();
  if (!m_brushCtrl.GetSafeHandle()) m_brushCtrl.CreateSolidBrush(skin->m_dwRGBDlgPopupBaseCtrlBK);
  if (skin->ReadUIStyle() == 1) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 255, 255));
  } else {
    pDC->SetBkColor(skin->m_dwRGBDlgPopupBaseCtrlBK);
  }
  return static_cast<HBRUSH>(m_brushCtrl.GetSafeHandle());
}
