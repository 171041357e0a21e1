// The device upgrade window: sends an upgrade package to devices. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgEquipmentPromote : public CDlgPopupBase {
 public:
  enum { IDD = 212 };
  explicit CDlgEquipmentPromote(CWnd* pParent = nullptr);
};
