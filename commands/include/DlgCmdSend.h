// The text command window: TTS text or transparent serial data to devices.
// So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgCmdSend : public CDlgPopupBase {
 public:
  enum { IDD = 180 };
  explicit CDlgCmdSend(CWnd* pParent = nullptr);

  enum MsgType { MSG_TTS_TEXT = 1, MSG_TRANSPARENT_SERIAL = 4096 };
  void SetMsgType(int type) { m_nMsgType = type; }
  int GetMsgType() const { return m_nMsgType; }

 private:
  int m_nMsgType = MSG_TTS_TEXT;
};
