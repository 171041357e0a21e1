// CWndSlider: a small self-drawn horizontal slider. Background, channel bar and
// thumb are skin pictures; the position runs from 0 to a maximum and may be
// shown as a time under the thumb. The owner sets the pictures, colours, range
// and the two notification numbers directly, then creates the window.
#pragma once

#include <afxwin.h>

class CImgBase;

class CWndSlider : public CWnd {
  DECLARE_DYNAMIC(CWndSlider)
 public:
  CWndSlider();
  ~CWndSlider() override;
  CWndSlider(const CWndSlider&) = delete;
  CWndSlider& operator=(const CWndSlider&) = delete;

  BOOL Create(const RECT& rect, CWnd* pParent, UINT nID);

  int GetPos() const { return m_nPos; }
  void SetPos(int nPos);
  // Sets the position for a client x coordinate, rounded half up and kept in range.
  void SetPosFromX(int x);
  const CRect& GetThumbRect() const { return m_rcThumb; }
  const CRect& GetChannelRect() const { return m_rcChannel; }
  BOOL IsDragging() const { return m_bDragging; }
  // "hh:mm:ss" of a position taken as milliseconds.
  static CString FormatTime(int nPos);

  COLORREF m_clrBack = RGB(44, 44, 44);
  COLORREF m_clrSecond = RGB(98, 98, 98);
  CImgBase* m_pImgBack;
  CImgBase* m_pImgThumb;
  CImgBase* m_pImgThumbDown;
  CImgBase* m_pImgSpare;
  CImgBase* m_pImgChannel;
  double m_dScale = 0;
  int m_nMarginLeft = 0;
  int m_nMarginRight = 0;
  int m_nChannelHeight = 4;
  int m_nThumbWidth = 7;
  CString m_strText;
  int m_nMax = 8;
  int m_nSecondMax = 8;
  int m_nPos = 5;
  BOOL m_bTimeText = FALSE;
  UINT m_uMsgRelease = 0;
  UINT m_uMsgMoving = 0;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void Layout(const CRect& client);
  void DrawTimeText(CDC* pDC, const CRect& client);
  void Notify(UINT message);

  CRect m_rcThumb;
  CRect m_rcChannel;
  BOOL m_bDragging = FALSE;
};
