// A text button on the theme's wide default pictures.
#pragma once

#include "CxTextButton.h"

class CCxLongTextButton : public CCxTextButton {
  DECLARE_DYNAMIC(CCxLongTextButton)
 public:
  void SetImages(LPCTSTR normal = nullptr, LPCTSTR pressed = nullptr, LPCTSTR hover = nullptr,
                 LPCTSTR disabled = nullptr) override;
};
