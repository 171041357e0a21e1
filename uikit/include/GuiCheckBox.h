// CGuiCheckBox: a check box the program draws itself: a 13-pixel box framed
// in the highlight colour with a teal tick, and the label beside it in the
// colours of the UI style. It keeps its own check state, which a click toggles:
// the mouse's, Space while it has the focus, or BM_CLICK.
#pragma once

#include <afxwin.h>

class CGuiCheckBox : public CButton {
  DECLARE_DYNAMIC(CGuiCheckBox)
 public:
  CGuiCheckBox();

  void SetCheck(int nCheck);
  int GetCheck() const { return m_nCheck; }
  void SetLabelColor(COLORREF color) { m_clrLabel = color; }

  // The box for an item rectangle, and the label rectangle beside it.
  static CRect BoxRect(const CRect& item, BOOL leftText);
  static CRect LabelRect(const CRect& item, BOOL leftText);

  int m_nCheck = 0;

 protected:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void PreSubclassWindow() override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Toggle();
  static void DrawFocus(CDC* dc, const CRect& item, const CString& label, BOOL leftText);

  COLORREF m_clrFrame;
  COLORREF m_clrTick = RGB(0, 170, 170);
  COLORREF m_clrLabel;
  COLORREF m_clrDisabled = RGB(127, 127, 127);
};
