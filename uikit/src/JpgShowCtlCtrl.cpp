#include "JpgShowCtlCtrl.h"

IMPLEMENT_DYNAMIC(CJpgShowCtlCtrl, CWnd)

BEGIN_MESSAGE_MAP(CJpgShowCtlCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CJpgShowCtlCtrl::~CJpgShowCtlCtrl() {
  if (m_pPicture != nullptr) m_pPicture->Release();
}

void CJpgShowCtlCtrl::SetPicture(LPPICTURE picture) {
  if (picture != nullptr) picture->AddRef();
  if (m_pPicture != nullptr) m_pPicture->Release();
  m_pPicture = picture;
  if (GetSafeHwnd()) Invalidate();
}

void CJpgShowCtlCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  OnDraw(&dc, client);
}

BOOL CJpgShowCtlCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CJpgShowCtlCtrl::OnDraw(CDC* pDC, const CRect& rect) {
  pDC->FillSolidRect(&rect, m_clrBack);
  if (m_pPicture == nullptr) return;
  OLE_HANDLE palette = 0;
  m_pPicture->get_hPal(&palette);
  if (palette != 0) {
    ::SelectPalette(pDC->GetSafeHdc(), reinterpret_cast<HPALETTE>(palette), FALSE);
    ::RealizePalette(pDC->GetSafeHdc());
  }
  LONG width = 0, height = 0;
  m_pPicture->get_Width(&width);
  m_pPicture->get_Height(&height);
  DWORD attributes = 0;
  if (FAILED(m_pPicture->get_Attributes(&attributes)) || (attributes & PICTURE_TRANSPARENT) != 0) {
    RenderOffScreen(pDC, rect, width, height);
    return;
  }
  // OLE pictures count their source upward from the bottom edge.
  m_pPicture->Render(pDC->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), 0, height, width, -height,
                     &rect);
}

// The picture's clear parts show the fill colour, laid under it off screen.
void CJpgShowCtlCtrl::RenderOffScreen(CDC* pDC, const CRect& rect, LONG width, LONG height) {
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(pDC, rect.Width(), rect.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  const CRect local(0, 0, rect.Width(), rect.Height());
  memory.FillSolidRect(&local, m_clrFill);
  m_pPicture->Render(memory.GetSafeHdc(), 0, 0, local.Width(), local.Height(), 0, height, width, -height, &local);
  pDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}
