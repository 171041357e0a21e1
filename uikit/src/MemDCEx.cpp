#include "MemDCEx.h"

CMemDCEx::CMemDCEx(CDC* pDC, const CRect& rect, BOOL copy) : m_pDC(pDC), m_bMemDC(!pDC->IsPrinting()) {
  if (!m_bMemDC) {
    Attach(pDC->GetSafeHdc());
    return;
  }
  CreateCompatibleDC(pDC);
  if (rect.IsRectEmpty()) {
    pDC->GetClipBox(&m_rect);
  } else {
    m_rect = rect;
  }
  m_bitmap.CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height());
  m_oldBitmap = SelectObject(&m_bitmap);
  SetWindowOrg(m_rect.left, m_rect.top);
  if (copy) BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), pDC, m_rect.left, m_rect.top, SRCCOPY);
}

CMemDCEx::~CMemDCEx() {
  if (m_bMemDC) {
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_oldBitmap);
  } else {
    Detach();
  }
}
