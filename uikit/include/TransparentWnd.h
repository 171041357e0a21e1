// CTransparentWnd: lets a control show its parent's picture behind what it
// draws. Every pixel the control drew in pure white stays white; every other
// pixel shows the parent's picture, captured at the first call and again when
// the control has moved or changed its size.
#pragma once

#include <afxwin.h>

class CTransparentWnd {
 public:
  CTransparentWnd() = default;
  virtual ~CTransparentWnd();
  CTransparentWnd(const CTransparentWnd&) = delete;
  CTransparentWnd& operator=(const CTransparentWnd&) = delete;

  void DrawTransparent(CWnd* pControl, CDC* pDC);
  BOOL HasBackground() const { return m_dcBk.GetSafeHdc() != nullptr; }

 private:
  void CaptureBackground(CWnd* pControl, const CRect& client);
  void ReleaseBackground();
  bool MovedInParent(CWnd* pControl) const;

  CDC m_dcBk;
  CBitmap m_bmpBk;
  CBitmap* m_pOldBmp = nullptr;
  CRect m_rectCaptured;
};
