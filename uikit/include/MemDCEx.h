// An off-screen DC for one paint: the caller draws in the target's
// coordinates, and the picture goes to the target in one block transfer when
// the object goes. A printer target is drawn into directly.
#pragma once

#include <afxwin.h>

class CMemDCEx : public CDC {
 public:
  // An empty rectangle covers the target's clip box. With `copy` the target's
  // current picture is the starting point.
  CMemDCEx(CDC* pDC, const CRect& rect = CRect(), BOOL copy = FALSE);
  ~CMemDCEx() override;
  CMemDCEx(const CMemDCEx&) = delete;
  CMemDCEx& operator=(const CMemDCEx&) = delete;

  CMemDCEx* operator->() { return this; }
  operator CMemDCEx*() { return this; }

  const CRect& Covered() const { return m_rect; }

 private:
  CDC* m_pDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  CRect m_rect;
  BOOL m_bMemDC;
};
