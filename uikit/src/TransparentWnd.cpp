#include "TransparentWnd.h"

CTransparentWnd::~CTransparentWnd() {
  if (m_dcBk.GetSafeHdc() && m_pOldBmp) m_dcBk.SelectObject(m_pOldBmp);
  m_bmpBk.DeleteObject();
  m_dcBk.DeleteDC();
}

void CTransparentWnd::CaptureBackground(CWnd* pControl, const CRect& client) {
  CWnd* parent = pControl->GetParent();
  if (!parent) return;
  CRect place;
  pControl->GetWindowRect(&place);
  parent->ScreenToClient(&place);
  CDC* parentDC = parent->GetDC();
  if (!parentDC) return;
  m_dcBk.CreateCompatibleDC(parentDC);
  m_bmpBk.CreateCompatibleBitmap(parentDC, client.Width(), client.Height());
  m_pOldBmp = m_dcBk.SelectObject(&m_bmpBk);
  m_dcBk.BitBlt(0, 0, client.Width(), client.Height(), parentDC, place.left, place.top, SRCCOPY);
  parent->ReleaseDC(parentDC);
}

void CTransparentWnd::DrawTransparent(CWnd* pControl, CDC* pDC) {
  if (!pControl || !pDC || !pControl->GetSafeHwnd()) return;
  CRect client;
  pControl->GetClientRect(&client);
  const int width = client.Width(), height = client.Height();
  if (width <= 0 || height <= 0) return;
  if (!m_dcBk.GetSafeHdc()) CaptureBackground(pControl, client);
  if (!m_dcBk.GetSafeHdc()) return;

  const COLORREF oldBk = pDC->SetBkColor(RGB(0, 0, 0));
  const COLORREF oldText = pDC->SetTextColor(RGB(255, 255, 255));

  CDC image;
  image.CreateCompatibleDC(pDC);
  CBitmap imageBmp;
  imageBmp.CreateCompatibleBitmap(pDC, width, height);
  CBitmap* oldImage = image.SelectObject(&imageBmp);
  image.BitBlt(0, 0, width, height, pDC, 0, 0, SRCCOPY);

  // White pixels of the drawing become 1 in the mask.
  CDC mask;
  mask.CreateCompatibleDC(pDC);
  CBitmap maskBmp;
  maskBmp.CreateBitmap(width, height, 1, 1, nullptr);
  CBitmap* oldMask = mask.SelectObject(&maskBmp);
  image.SetBkColor(RGB(255, 255, 255));
  mask.BitBlt(0, 0, width, height, &image, 0, 0, SRCCOPY);

  pDC->BitBlt(0, 0, width, height, &m_dcBk, 0, 0, SRCCOPY);
  pDC->BitBlt(0, 0, width, height, &image, 0, 0, SRCINVERT);
  pDC->BitBlt(0, 0, width, height, &mask, 0, 0, SRCAND);
  pDC->BitBlt(0, 0, width, height, &image, 0, 0, SRCINVERT);

  mask.SelectObject(oldMask);
  image.SelectObject(oldImage);
  pDC->SetBkColor(oldBk);
  pDC->SetTextColor(oldText);
}
