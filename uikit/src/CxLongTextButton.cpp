#include "CxLongTextButton.h"

IMPLEMENT_DYNAMIC(CCxLongTextButton, CCxTextButton)

void CCxLongTextButton::SetImages(LPCTSTR normal, LPCTSTR pressed, LPCTSTR hover, LPCTSTR disabled) {
  if (normal && pressed) return CCxTextButton::SetImages(normal, pressed, hover, disabled);
  LoadDefaultImages(L"btn_long_bk.jpg", L"btn_long_bk_over.jpg", L"btn_long_bk_unenable.jpg");
  FitToNormalImage();
}
