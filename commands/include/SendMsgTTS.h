// Text and TTS to every device of the list, in the encoding of the server's
// text mode.
#pragma once

#include "SendMsg.h"

class CSendMsgTTS : public CSendMsg {
 public:
  CString GetResultText(WPARAM wParam, LPARAM message) override;
  void Send(CListCtrl* devices) override;
};
