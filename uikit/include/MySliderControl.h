// CmySliderControl: a plain slider whose background shows the parent
// window's picture behind it.
#pragma once

#include <afxcmn.h>

#include "TransparentWnd.h"

class CmySliderControl : public CSliderCtrl, public CTransparentWnd {
  DECLARE_DYNAMIC(CmySliderControl)
 public:
  CmySliderControl() = default;
  ~CmySliderControl() override = default;

 protected:
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
