// A picture button that tells its parent when the mouse comes to rest on it.
#pragma once

#include "CxButton.h"

#define WM_MENU_BUTTON_HOVER 1297

class CCxMenuButton : public CCxButton {
  DECLARE_DYNAMIC(CCxMenuButton)
 public:
  void OnHoverStart() override;
};
