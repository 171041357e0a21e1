/*
 * Sends the text as serial port data to one device, the first in the list that is known, and words
 * its answer. Unlike a text, this holds a request handle, which lives from Send until
 * GetResultText has handled the reply.
 */
#include "SendMsgTranceData.h"

#include <afxcmn.h>

#include <string>

#include "CodeText.h"
#include "DevBase.h"
#include "Language.h"
#include "ServerText.h"
#include "VMgrDevice.h"
#include "wirox.h"

namespace {

constexpr size_t kPortDataBytes = 256;
constexpr int kSerialPort = 0;
constexpr int kAnswerChars = 1024;
constexpr int kTextTaken = 39742;
constexpr int kTextReply = 39717;

// What the device answered the data with, or that it took them.
CString AnswerLine(void* reply) {
  const char* answer = WIROX_MCMsgGetText(reply, 0);
  if (answer == nullptr || *answer == '\0') return LangText(kTextTaken);
  CString line;
  const CString decoded = ServerText::Decode(answer, CP_ACP, kAnswerChars);
  line.Format(L"(%s)%s", decoded.GetString(), LangText(kTextReply).GetString());
  return line;
}

}  // namespace

void CSendMsgTranceData::Send(CListCtrl* devices) {
  if (devices == nullptr) return;
  const std::string data = ServerText::Encode(m_strText, CP_ACP, kPortDataBytes);
  for (int row = 0; row < devices->GetItemCount(); ++row) {
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(static_cast<int>(devices->GetItemData(row)));
    if (device == nullptr) continue;
    // Frees the handle of an earlier send before the call stores a new one.
    ReleaseHandle();
    // A refused call holds no request: nothing went, no answer will come.
    if (WIROX_MCTransparentPortData(device->GetIdno(), kSerialPort, data.data(), static_cast<int>(data.size()), this,
                                    &CSendMsg::OnMCMsgCB, &m_hRequest) != 0) {
      ReleaseHandle();
    }
    // One handle serves one request, so the loop ends at the first known device, even when the
    // call was refused.
    return;
  }
}

CString CSendMsgTranceData::GetResultText(WPARAM, LPARAM message) {
  CString line;
  if (message == 0) return line;
  void* reply = reinterpret_cast<void*>(message);
  // With no request open, the reply is only released and the line stays empty.
  if (m_hRequest != nullptr) {
    const int result = WIROX_MCMsgGetResult(reply);
    // A nonzero result is worded from its error code; only a success is searched for answer text.
    line = result != 0 ? GetErrorCodeText(result) : AnswerLine(reply);
    ReleaseHandle();
  }
  WIROX_MCReleaseMsg(reply);
  return line;
}
