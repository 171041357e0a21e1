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

  // Has the parent repaint what lies under a control drawn without a background,
  // so an older text does not show through the new one.
  static void RedrawParentArea(CWnd* control);

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:

  COLORREF m_crText = RGB(0, 0, 0);
};
