// A picture button whose caption is its window text unless one was set.
#pragma once

#include "CxButton.h"

class CCxTextButton : public CCxButton {
  DECLARE_DYNAMIC(CCxTextButton)
 public:
  CCxTextButton();
  CString GetCaption(int state) override;
};
