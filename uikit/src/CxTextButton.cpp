#include "CxTextButton.h"

IMPLEMENT_DYNAMIC(CCxTextButton, CCxButton)

CCxTextButton::CCxTextButton() {
  m_clrNormal = RGB(0, 0, 0);
  m_clrHover = RGB(0, 0, 0);
}

CString CCxTextButton::GetCaption(int state) {
  CString caption = CCxButton::GetCaption(state);
  if (caption.IsEmpty() && GetSafeHwnd()) GetWindowText(caption);
  return caption;
}
