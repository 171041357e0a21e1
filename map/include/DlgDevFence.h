// The device fence window. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgDevFence : public CDlgPopupBase {
 public:
  enum { IDD = 375 };
  explicit CDlgDevFence(CWnd* pParent = nullptr);
};
