/*
 * Sends one text to each known device of a list and turns each reply into a line for the operator.
 * ServerText picks the encoding and the library call; the reply later comes back as a posted
 * message to GetResultText, which owns and releases it.
 */
#include "SendMsgTTS.h"

#include <afxcmn.h>

#include <cstring>
#include <string>

#include "DevBase.h"
#include "Language.h"
#include "ServerText.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

constexpr int kUtf8ReplyChars = 2048;
constexpr int kLongReplyChars = 1024;
constexpr int kTextTaken = 39742;

}  // namespace

void CSendMsgTTS::Send(CListCtrl* devices) {
  if (devices == nullptr) return;
  for (int row = 0; row < devices->GetItemCount(); ++row) {
    // The row's item data is the device id; a row whose device is unknown is skipped.
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(static_cast<int>(devices->GetItemData(row)));
    if (device != nullptr) ServerText::SendText(device->GetIdno(), m_strText, this, &CSendMsg::OnMCMsgCB);
  }
}

CString CSendMsgTTS::GetResultText(WPARAM, LPARAM message) {
  CString line;
  if (message == 0) return line;
  void* reply = reinterpret_cast<void*>(message);
  const char* idno = WIROX_MCMsgGetIdno(reply);
  const int result = WIROX_MCMsgGetResult(reply);
  // A reply without a known vehicle gives an empty line, but its message is still released below.
  CVehicleBase* vehicle = idno != nullptr ? CVMgrVehicle::GetInstance()->FindByDevIdno(idno) : nullptr;
  if (vehicle != nullptr && result == 0) {
    // The sent text is already recorded; the device's taking it is its own line.
    line.Format(L"%s:%s", vehicle->GetName().GetString(), LangText(kTextTaken).GetString());
  } else if (vehicle != nullptr) {
    const char* replyText = WIROX_MCMsgGetText(reply, 0);
    const int mode = ServerText::GetMode();
    CString decoded;
    // The same three-way choice as in ServerText::SendText, so a refusal is decoded to match the
    // way the text went out. Vehicle "A" answering "busy" gives "A:(busy)" followed by text 39717.
    if (mode == ServerText::MODE_ANSI) {
      decoded = ServerText::Decode(replyText, CP_ACP, -1);
    } else if (mode == ServerText::MODE_UTF8 && !ServerText::IsLongTextAllowed()) {
      decoded = ServerText::Decode(replyText, CP_UTF8, kUtf8ReplyChars);
    } else {
      decoded = ServerText::Decode(replyText, CP_ACP, kLongReplyChars);
    }
    CString suffix;
    CLanguage::GetInstance()->GetText(suffix, 39717);
    line.Format(L"%s:(%s)%s", vehicle->GetName().GetString(), decoded.GetString(), suffix.GetString());
  }
  WIROX_MCReleaseMsg(reply);
  return line;
}
