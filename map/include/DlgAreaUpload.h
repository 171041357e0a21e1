// The area upload window: sends user map areas to devices. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgAreaUpload : public CDlgPopupBase {
 public:
  enum { IDD = 460 };
  explicit CDlgAreaUpload(CWnd* pParent = nullptr);
};
