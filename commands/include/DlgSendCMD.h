// The dispatch command window. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgSendCMD : public CDlgPopupBase {
 public:
  enum { IDD = 311 };
  explicit CDlgSendCMD(CWnd* pParent = nullptr);
};
