#include "JT809Request.h"

#include <cstring>

#include "wirox.h"

CJT809Request::CJT809Request() { memset(&m_Request, 0, sizeof(m_Request)); }

// Releasing the handle also stops a reply still on its way to this object.
CJT809Request::~CJT809Request() { ReleaseHandle(); }

void CJT809Request::SetNotify(HWND wnd) {
  m_uReplyMsg.store(WM_JT809_REPLY);
  m_hNotifyWnd.store(wnd);
}

void CJT809Request::ClearBody() {
  memset(reinterpret_cast<uint8_t*>(&m_Request) + sizeof(m_Request.nKind), 0,
         sizeof(m_Request) - sizeof(m_Request.nKind));
}

// A new request leaves the earlier ones to be answered: each handle is kept
// until its own reply has come, as a released handle drops its reply.
void CJT809Request::Business() {
  auto pending = std::make_unique<Pending>(Pending{this, nullptr});
  if (WIROX_MCJT809Business(&m_Request, pending.get(), OnReply, &pending->handle) != 0 ||
      pending->handle == nullptr) {
    return;
  }
  m_vecPending.push_back(std::move(pending));
}

void CJT809Request::Send(int kind, const char* devIdno) {
  ClearBody();
  if (kind != KIND_CANCEL_EXCHANGE) {
    SYSTEMTIME start = {};
    SYSTEMTIME end = {};
    if (!m_fnPeriod || !m_fnPeriod(&start, &end)) return;
    start.wDayOfWeek = end.wDayOfWeek = 0;
    start.wMilliseconds = end.wMilliseconds = 0;
    m_Request.Start = start;
    m_Request.End = end;
  }
  // The IDNO fills its 32 bytes and needs no terminating zero.
  if (devIdno != nullptr) memcpy(m_Request.szDevIDNO, devIdno, strnlen(devIdno, sizeof(m_Request.szDevIDNO)));
  m_Request.nKind = kind;
  Business();
}

void CJT809Request::SendKind(int kind) {
  ClearBody();
  m_Request.nKind = kind;
  Business();
}

void CJT809Request::ReleaseHandle() {
  for (const auto& pending : m_vecPending) WIROX_MCReleaseHandle(pending->handle);
  m_vecPending.clear();
}

void CJT809Request::EndRequest(WPARAM token) {
  for (auto it = m_vecPending.begin(); it != m_vecPending.end(); ++it) {
    if (reinterpret_cast<WPARAM>(it->get()) != token) continue;
    WIROX_MCReleaseHandle((*it)->handle);
    m_vecPending.erase(it);
    return;
  }
}

// The library's thread. A reply that cannot be posted ends its request at
// once; the handle then waits for the owner's release.
void CALLBACK CJT809Request::OnReply(void* message, void* user) {
  auto* pending = static_cast<Pending*>(user);
  CJT809Request* request = pending != nullptr ? pending->owner : nullptr;
  const HWND wnd = request != nullptr ? request->m_hNotifyWnd.load() : nullptr;
  if (wnd == nullptr || !PostMessageW(wnd, request->m_uReplyMsg.load(), reinterpret_cast<WPARAM>(pending),
                                      reinterpret_cast<LPARAM>(message))) {
    WIROX_MCReleaseMsg(message);
  }
}

int CJT809Request::TakeReply(LPARAM message) {
  void* handle = reinterpret_cast<void*>(message);
  const int result = handle != nullptr ? WIROX_MCMsgGetResult(handle) : -1;
  WIROX_MCReleaseMsg(handle);
  return result;
}
