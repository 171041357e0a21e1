// The SMS command window of a device. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgDevSendMessage : public CDlgPopupBase {
 public:
  enum { IDD = 217 };
  explicit CDlgDevSendMessage(CWnd* pParent = nullptr);
};
