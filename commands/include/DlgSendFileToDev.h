// The window that sends a file to devices. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgSendFileToDev : public CDlgPopupBase {
 public:
  enum { IDD = 373 };
  explicit CDlgSendFileToDev(CWnd* pParent = nullptr);
};
