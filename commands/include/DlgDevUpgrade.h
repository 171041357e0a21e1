// The file upgrade window: devices fetch an upgrade file from an address. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgDevUpgrade : public CDlgPopupBase {
 public:
  enum { IDD = 392 };
  explicit CDlgDevUpgrade(CWnd* pParent = nullptr);
};
