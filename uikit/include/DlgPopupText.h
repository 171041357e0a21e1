// A pop-up whose labels, radio buttons and check boxes draw their text dark
// on the body colour, whatever the interface style: the style that makes the
// base's labels white leaves them unreadable on a light body.
#pragma once

#include "DlgPopupBase.h"

class CCxTextButton;

class CDlgPopupText : public CDlgPopupBase {
 public:
  using CDlgPopupBase::CDlgPopupBase;

  static constexpr COLORREF kLabelText = RGB(0, 0, 0);

 protected:
  // Default pictures, the OK and Cancel texts, one row centred at the bottom.
  void SetUpOkCancel(CCxTextButton& ok, CCxTextButton& cancel);

  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CBrush m_brushBody;
};
