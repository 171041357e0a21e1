// Transparent serial-port data to the first known device of the list.
#pragma once

#include "SendMsg.h"

class CSendMsgTranceData : public CSendMsg {
 public:
  CString GetResultText(WPARAM wParam, LPARAM message) override;
  void Send(CListCtrl* devices) override;
};
