#include "TransparentWnd.h"

#ifndef PRF_CLIENT
#define PRF_ERASEBKGND 0x00000008L
#define PRF_CLIENT 0x00000004L
#endif

CTransparentWnd::~CTransparentWnd() { ReleaseBackground(); }

// The parent's own drawing, not the screen: when the control paints before its
// parent, the screen under it may still hold a sibling that was shown there.
// What the screen shows stays under it for a parent that prints nothing.
void CTransparentWnd::CaptureBackground(CWnd* pControl, const CRect& client) {
  CWnd* parent = pControl->GetParent();
  if (!parent) return;
  CRect place;
  pControl->GetWindowRect(&place);
  parent->ScreenToClient(&place);
  CRect parentClient;
  parent->GetClientRect(&parentClient);
  CDC* parentDC = parent->GetDC();
  if (!parentDC) return;
  ReleaseBackground();
  m_dcBk.CreateCompatibleDC(parentDC);
  m_bmpBk.CreateCompatibleBitmap(parentDC, client.Width(), client.Height());
  m_pOldBmp = m_dcBk.SelectObject(&m_bmpBk);
  CDC whole;
  whole.CreateCompatibleDC(parentDC);
  CBitmap wholeBmp;
  wholeBmp.CreateCompatibleBitmap(parentDC, parentClient.Width(), parentClient.Height());
  CBitmap* oldWhole = whole.SelectObject(&wholeBmp);
  whole.BitBlt(0, 0, parentClient.Width(), parentClient.Height(), parentDC, 0, 0, SRCCOPY);
  parent->ReleaseDC(parentDC);
  parent->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(whole.GetSafeHdc()), PRF_CLIENT | PRF_ERASEBKGND);
  m_dcBk.BitBlt(0, 0, client.Width(), client.Height(), &whole, place.left, place.top, SRCCOPY);
  whole.SelectObject(oldWhole);
  m_rectCaptured = place;
}

void CTransparentWnd::ReleaseBackground() {
  if (m_dcBk.GetSafeHdc() && m_pOldBmp) m_dcBk.SelectObject(m_pOldBmp);
  m_pOldBmp = nullptr;
  m_bmpBk.DeleteObject();
  m_dcBk.DeleteDC();
}

bool CTransparentWnd::MovedInParent(CWnd* pControl) const {
  CWnd* parent = pControl->GetParent();
  if (!parent) return false;
  CRect place;
  pControl->GetWindowRect(&place);
  parent->ScreenToClient(&place);
  return place != m_rectCaptured;
}

void CTransparentWnd::DrawTransparent(CWnd* pControl, CDC* pDC) {
  if (!pControl || !pDC || !pControl->GetSafeHwnd()) return;
  CRect client;
  pControl->GetClientRect(&client);
  const int width = client.Width(), height = client.Height();
  if (width <= 0 || height <= 0) return;
  if (!m_dcBk.GetSafeHdc() || MovedInParent(pControl)) CaptureBackground(pControl, client);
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
