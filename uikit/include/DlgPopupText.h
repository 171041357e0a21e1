// A pop-up whose labels, radio buttons and check boxes draw their text dark
// on the body colour, whatever the interface style: the style that makes the
// base's labels white leaves them unreadable on a light body.
#pragma once

#include "DlgPopupBase.h"

class CDlgPopupText : public CDlgPopupBase {
 public:
  using CDlgPopupBase::CDlgPopupBase;

  static constexpr COLORREF kLabelText = RGB(0, 0, 0);

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CBrush m_brushBody;
};
