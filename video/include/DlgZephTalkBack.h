// The push-to-talk window. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgZephTalkBack : public CDlgPopupBase {
 public:
  enum { IDD = 353 };
  explicit CDlgZephTalkBack(CWnd* pParent = nullptr);
};
