// The SMS sending window. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgSendSMS : public CDlgPopupBase {
 public:
  enum { IDD = 314 };
  explicit CDlgSendSMS(CWnd* pParent = nullptr);
};
