// CProSliderCtrl: the progress slider of the replay and playback bars. Its
// channel shows a second value (how far loading has come) beside the thumb,
// a click at either end of the channel jumps to that end of the range, and an
// optional tooltip shows a text the owner formats for the position under the
// mouse.
#pragma once

#include <afxcmn.h>

#include "TransparentWnd.h"

class CProSliderCtrl : public CSliderCtrl {
  DECLARE_DYNAMIC(CProSliderCtrl)
 public:
  class ToolTipTextFormat {
   public:
    virtual ~ToolTipTextFormat() = default;
    virtual CString FormatText(int nPos) = 0;
  };

  CProSliderCtrl() = default;
  ~CProSliderCtrl() override;

  COLORREF SetBackColor(COLORREF color);
  COLORREF SetProgressColor(COLORREF color);
  COLORREF SetChannelColor(COLORREF color);
  void SetProgressRange(int nMin = 0, int nMax = 100);
  int SetProgressPos(int nPos);
  void SetToolTipFormat(ToolTipTextFormat* pFormat);
  int PosFromPoint(CPoint point);

  // The right edge of the filled progress part of a channel rectangle.
  int ProgressEnd(int channelLength) const;
  CToolTipCtrl* GetToolTip() const { return m_pToolTip; }

 protected:
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void Repaint();
  CRect NarrowedChannel() const;
  void JumpTo(int nPos);
  void DrawChannel(CDC* pDC, CRect channel);

  COLORREF m_clrBack = RGB(230, 230, 229);
  COLORREF m_clrProgress = RGB(48, 48, 49);
  COLORREF m_clrChannel = RGB(111, 111, 111);
  int m_nProgressMin = 0;
  int m_nProgressMax = 0;
  int m_nProgressPos = 0;
  CTransparentWnd m_background;
  CToolTipCtrl* m_pToolTip = nullptr;
  ToolTipTextFormat* m_pFormat = nullptr;
};
