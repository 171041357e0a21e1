// CMemDC: paints into an off-screen bitmap the size of a window's client area (or a rectangle)
// and copies it to the target DC when it goes out of scope, so a repaint never flickers.
#pragma once

#include "DC.h"
#include "GdiObject.h"
#include "Rect.h"

class CWnd;

class CMemDC {
 public:
  CMemDC(CDC& dc, CWnd* pWnd);
  CMemDC(CDC& dc, const CRect& rect);
  ~CMemDC();
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;

  CDC& GetDC() { return m_dcMem; }
  BOOL IsMemDC() const { return TRUE; }

 private:
  void Begin();

  CDC& m_dc;
  CDC m_dcMem;
  CBitmap m_bmp;
  CBitmap* m_pOldBmp = nullptr;
  CRect m_rect;
};
