#include "CxPTZButton.h"

IMPLEMENT_DYNAMIC(CCxPTZButton, CCxButton)

BEGIN_MESSAGE_MAP(CCxPTZButton, CCxButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CCxPTZButton::OnLButtonDown(UINT nFlags, CPoint point) {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_PTZ_BUTTON, GetDlgCtrlID(), WM_LBUTTONDOWN);
  CCxButton::OnLButtonDown(nFlags, point);
}

void CCxPTZButton::OnLButtonUp(UINT nFlags, CPoint point) {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_PTZ_BUTTON, GetDlgCtrlID(), WM_LBUTTONUP);
  CCxButton::OnLButtonUp(nFlags, point);
}
