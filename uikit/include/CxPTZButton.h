// A picture button that tells its parent at once when it is pressed and
// released, so a camera moves while the button is held down.
#pragma once

#include "CxButton.h"

#define WM_PTZ_BUTTON 1281

class CCxPTZButton : public CCxButton {
  DECLARE_DYNAMIC(CCxPTZButton)
 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
