/*
 * Requests one device's traffic statistics and passes the reply, with this object as lParam, to
 * the window given to Start, holding one request at a time.
 */
#include "DevGet3gInfo.h"

#include <afxwin.h>

#include "DevBase.h"
#include "McReply.h"
#include "StringHelpers.h"
#include "wirox.h"
#include "wirox_tasks.h"

CDevGet3gInfo::~CDevGet3gInfo() { Release(); }

void CDevGet3gInfo::Start(CDevBase* device, CWnd* notify) {
  if (device == nullptr) return;
  m_pDevice = device;
  m_pNotify = notify;
  m_hNotify = notify != nullptr ? notify->GetSafeHwnd() : nullptr;
  char idno[260] = {};
  UnicodeToUtf8(device->GetIdnoText(), idno, sizeof(idno) - 1);
  // A pending request is released first, because the next call overwrites m_hRequest.
  Release();
  WIROX_MCReadNetFlowStatistics(idno, this, &CDevGet3gInfo::OnReplyCB, &m_hRequest);
}

void CDevGet3gInfo::Release() {
  if (m_hRequest == nullptr) return;
  WIROX_MCReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
}

void CDevGet3gInfo::OnReplyCB(void* message, void* user) {
  auto* self = static_cast<CDevGet3gInfo*>(user);
  // Once the post succeeds, the receiving window has to release message.
  PostMcReply(self != nullptr ? static_cast<HWND>(self->m_hNotify) : nullptr, WM_READ_REPLY,
              reinterpret_cast<WPARAM>(message), reinterpret_cast<LPARAM>(self), message);
}
