// CPVTitleWnd: the title bar of a preview cell: the cell's number, its title,
// the running recording time or the alarm countdown, and the flow rate.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

class CPVFrameWnd;

class CPVTitleWnd : public CWnd {
 public:
  enum { TIMER_FLOW = 1 };
  static constexpr UINT kFlowPeriodMs = 1000;

  CPVTitleWnd() = default;

  BOOL Create(CWnd* parent, UINT id, CPVFrameWnd* cell);
  void SetNumberLabel(const CString& text);
  void SetTitleText(const CString& text);
  const CString& GetTitleText() const { return m_strTitle; }
  const CString& GetNumberLabel() const { return m_strNumber; }
  // The flow rate shows and the bar repaints every second while on.
  void SetFlowDisplay(bool on);
  int IsFlowDisplay() const { return m_bFlowDisplay; }
  void SetCompact(bool compact) { m_bCompact = compact ? 1 : 0; }
  int IsCompact() const { return m_bCompact; }
  // The text after the number: title, recording time or countdown, flow.
  CString BuildSecondText();
  COLORREF TextColor() const;

  // "(%d s)", "(%02d:%02d)" or "(%02d:%02d:%02d)".
  static CString FormatRecordTime(int seconds);

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnPaint();
  void DrawTitle(CDC* memory, const CRect& client);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strNumber;
  CString m_strTitle;
  CPVFrameWnd* m_pCell = nullptr;
  int m_bFlowDisplay = 0;
  int m_bCompact = 0;
  int m_nFlowTotalKB = 0;
};
