// CTransparentStatic: a label whose text is drawn straight on its parent's
// background, in a colour of its own.
#pragma once

#include <afxwin.h>

class CTransparentStatic : public CStatic {
  DECLARE_DYNAMIC(CTransparentStatic)
 public:
  CTransparentStatic() = default;
  ~CTransparentStatic() override = default;

  void SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return m_crText; }

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The parent repaints what lies under the label, so an older text does not show through.
  void RedrawParentArea();

  COLORREF m_crText = RGB(0, 0, 0);
};
