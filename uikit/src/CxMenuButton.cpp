#include "CxMenuButton.h"

IMPLEMENT_DYNAMIC(CCxMenuButton, CCxButton)

void CCxMenuButton::OnHoverStart() {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_MENU_BUTTON_HOVER, GetDlgCtrlID(), 0);
}
