#include "MemDC.h"

#include "Wnd.h"

CMemDC::CMemDC(CDC& dc, CWnd* pWnd) : m_dc(dc) {
  pWnd->GetClientRect(&m_rect);
  Begin();
}

CMemDC::CMemDC(CDC& dc, const CRect& rect) : m_dc(dc), m_rect(rect) { Begin(); }

void CMemDC::Begin() {
  m_dcMem.CreateCompatibleDC(&m_dc);
  m_bmp.CreateCompatibleBitmap(&m_dc, m_rect.Width(), m_rect.Height());
  m_pOldBmp = m_dcMem.SelectObject(&m_bmp);
  m_dcMem.SetWindowOrg(m_rect.left, m_rect.top);
}

CMemDC::~CMemDC() {
  m_dc.BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), &m_dcMem, m_rect.left, m_rect.top, SRCCOPY);
  m_dcMem.SelectObject(m_pOldBmp);
}
