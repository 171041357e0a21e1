#include "SendMsgTranceData.h"

#include <afxcmn.h>

#include <string>

#include "CodeText.h"
#include "DevBase.h"
#include "ServerText.h"
#include "VMgrDevice.h"
#include "wirox.h"

namespace {

constexpr size_t kPortDataBytes = 256;
constexpr int kSerialPort = 0;

}  // namespace

void CSendMsgTranceData::Send(CListCtrl* devices) {
  if (devices == nullptr) return;
  const std::string data = ServerText::Encode(m_strText, CP_ACP, kPortDataBytes);
  for (int row = 0; row < devices->GetItemCount(); ++row) {
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(static_cast<int>(devices->GetItemData(row)));
    if (device == nullptr) continue;
    ReleaseHandle();
    WIROX_MCTransparentPortData(device->GetIdno(), kSerialPort, data.data(), static_cast<int>(data.size()), this,
                                &CSendMsg::OnMCMsgCB, &m_hRequest);
    return;
  }
}

CString CSendMsgTranceData::GetResultText(WPARAM, LPARAM message) {
  CString line;
  if (message == 0) return line;
  void* reply = reinterpret_cast<void*>(message);
  if (m_hRequest != nullptr) {
    const int result = WIROX_MCMsgGetResult(reply);
    if (result != 0) line = GetErrorCodeText(result);
    ReleaseHandle();
  }
  WIROX_MCReleaseMsg(reply);
  return line;
}
