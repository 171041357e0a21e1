// CBitmapSlider: a horizontal slider: a thin channel, filled up to the thumb,
// and a round thumb, in colours the owner may set. Dragging or clicking it
// tells the parent while the thumb moves and once it is let go, with the
// control's id as wParam and the position as lParam; the arrow keys, Home and
// End move it as well.
#pragma once

#include <afxwin.h>

#define WM_BITMAPSLIDER_MOVING 10449
#define WM_BITMAPSLIDER_MOVED 10450

class CBitmapSlider : public CStatic {
  DECLARE_DYNAMIC(CBitmapSlider)
 public:
  CBitmapSlider();
  ~CBitmapSlider() override = default;
  CBitmapSlider(const CBitmapSlider&) = delete;
  CBitmapSlider& operator=(const CBitmapSlider&) = delete;

  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  int GetRangeMin() const { return m_nMin; }
  int GetRangeMax() const { return m_nMax; }
  void SetPos(int nPos);
  int GetPos() const { return m_nPos; }
  // Keys move by this much (1 by default).
  void SetPageSize(int nSize) { m_nPage = nSize > 0 ? nSize : 1; }

  void SetColors(COLORREF back, COLORREF channel, COLORREF active, COLORREF thumb);

  // The position for a point of the client area, clamped to the range.
  int PosFromPoint(CPoint point) const;
  CRect ThumbRect() const;

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnEnable(BOOL bEnable);
  DECLARE_MESSAGE_MAP()

 private:
  void MoveTo(int nPos, UINT notify);

  int m_nMin = 0;
  int m_nMax = 100;
  int m_nPos = 0;
  int m_nPage = 1;
  BOOL m_bDragging = FALSE;
  COLORREF m_clrBack = RGB(230, 230, 229);
  COLORREF m_clrChannel = RGB(150, 150, 150);
  COLORREF m_clrActive = RGB(24, 116, 205);
  COLORREF m_clrThumb = RGB(255, 255, 255);
};
