// The track-in-fence search window. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgDevSearchFence : public CDlgPopupBase {
 public:
  enum { IDD = 370 };
  explicit CDlgDevSearchFence(CWnd* pParent = nullptr);
};
