/*
 * Creates the sender for a message type and gives all senders one route for replies. A derived
 * Send passes itself and OnMCMsgCB to the library; the callback posts the reply to the window set
 * in SetNotify, and GetResultText turns it into a line and releases it.
 */
#include "SendMsg.h"

#include <mutex>
#include <unordered_set>

#include "SendMsgCMD.h"
#include "SendMsgSMS.h"
#include "SendMsgTTS.h"
#include "SendMsgTranceData.h"
#include "wirox.h"

namespace {

// Text replies carry no request handle, so one can arrive after its sender
// was destroyed: the callback only reaches senders that are still alive.
std::mutex g_liveSendersLock;
std::unordered_set<const CSendMsg*>& LiveSenders() {
  static std::unordered_set<const CSendMsg*> senders;
  return senders;
}

}  // namespace

// The caller owns the new sender; an unknown type gives null.
CSendMsg* CSendMsg::Create(int type) {
  switch (type) {
    case MSG_TTS_TEXT:
      return new CSendMsgTTS;
    case MSG_CMD_TEXT:
      return new CSendMsgCMD;
    case MSG_SMS:
      return new CSendMsgSMS;
    case MSG_TRANSPARENT_SERIAL:
      return new CSendMsgTranceData;
    default:
      return nullptr;
  }
}

CSendMsg::CSendMsg() {
  std::lock_guard<std::mutex> hold(g_liveSendersLock);
  LiveSenders().insert(this);
}

// Waits for a callback that holds the lock; replies arriving later no longer find this sender and
// are released.
CSendMsg::~CSendMsg() {
  {
    std::lock_guard<std::mutex> hold(g_liveSendersLock);
    LiveSenders().erase(this);
  }
  ReleaseHandle();
}

void CSendMsg::SetNotify(HWND hWnd, UINT message) {
  std::lock_guard<std::mutex> hold(g_liveSendersLock);
  m_hNotifyWnd = hWnd;
  m_uNotifyMsg = message;
}

CString CSendMsg::GetResultText(WPARAM, LPARAM message) {
  if (message != 0) WIROX_MCReleaseMsg(reinterpret_cast<void*>(message));
  return CString();
}

void CSendMsg::SetText(const wchar_t* text) { m_strText = text != nullptr ? text : L""; }

void CSendMsg::Send(CListCtrl*) {}

void CSendMsg::ReleaseHandle() {
  if (m_hRequest == nullptr) return;
  WIROX_MCReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
}

void CSendMsg::OnMCMsgCB(void* message, void* user) {
  if (message == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(g_liveSendersLock);
    // The pointer may be stale, so it is only compared with the set until the lookup shows it is
    // alive.
    const auto* sender = static_cast<const CSendMsg*>(user);
    if (LiveSenders().count(sender) != 0 && sender->m_hNotifyWnd != nullptr &&
        ::PostMessageW(sender->m_hNotifyWnd, sender->m_uNotifyMsg, 0, reinterpret_cast<LPARAM>(message))) {
      return;
    }
  }
  WIROX_MCReleaseMsg(message);
}
