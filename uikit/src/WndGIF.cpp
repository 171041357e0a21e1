#include "WndGIF.h"

#include "ImgBase.h"

IMPLEMENT_DYNAMIC(CWndGIF, CWnd)

BEGIN_MESSAGE_MAP(CWndGIF, CWnd)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWndGIF::CWndGIF() : m_clrBack(GetSysColor(COLOR_BTNFACE)) { InitGdiplusOnce(); }

BOOL CWndGIF::Create(const RECT& rect, CWnd* pParentWnd) {
  return CWnd::Create(L"#32770", L"", WS_CHILD, rect, pParentWnd, 0);
}

int CWndGIF::Load(LPCWSTR path) {
  if (!GetSafeHwnd()) return 0;
  m_gif.Unload();
  if (!m_gif.LoadFromFile(path)) return 0;
  SetWindowPos(nullptr, 0, 0, static_cast<int>(m_gif.GetWidth()), static_cast<int>(m_gif.GetHeight()),
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (CWnd* parent = GetParent()) parent->ModifyStyle(0, WS_CLIPCHILDREN);
  BringWindowToTop();
  m_nFrame = 0;
  SetTimer(kFrameTimer, m_gif.GetFrameDelay(0), nullptr);
  return 1;
}

BOOL CWndGIF::Stop() {
  if (!m_gif.IsLoaded()) return FALSE;
  m_gif.Unload();
  return TRUE;
}

void CWndGIF::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kFrameTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  if (!IsWindowVisible() || !m_gif.IsLoaded()) return;
  if (++m_nFrame >= m_gif.GetFrameCount()) m_nFrame = 0;
  BringWindowToTop();
  Invalidate();
  UpdateWindow();
  SetTimer(kFrameTimer, m_gif.GetFrameDelay(m_nFrame), nullptr);
}

void CWndGIF::DrawCurrentFrame(CDC* pDC) {
  if (m_nFrame >= m_gif.GetFrameCount()) return;
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.FillSolidRect(&client, m_clrBack);
  m_gif.DrawFrame(memory.GetSafeHdc(), client, m_nFrame);
  pDC->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void CWndGIF::OnPaint() {
  CPaintDC dc(this);
  DrawCurrentFrame(&dc);
}

BOOL CWndGIF::OnEraseBkgnd(CDC* pDC) {
  DrawCurrentFrame(pDC);
  return TRUE;
}

void CWndGIF::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  CRgn region;
  region.CreateRoundRectRgn(0, 0, cx + 1, cy + 1, m_nCorner, m_nCorner);
  SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
}

void CWndGIF::OnDestroy() {
  m_gif.Unload();
  CWnd::OnDestroy();
}
