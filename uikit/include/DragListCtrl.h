// CDragListCtrl: the sortable status list that sends its parent a message of
// the parent's choosing when the left button is held down on it for 300 ms.
#pragma once

#include "XListCtrl.h"

class CDragListCtrl : public CXListCtrl {
  DECLARE_DYNAMIC(CDragListCtrl)
 public:
  CDragListCtrl() = default;

  // 0: no message.
  void SetHoldMessage(UINT message) { m_uHoldMessage = message; }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  UINT m_uHoldMessage = 0;
};
