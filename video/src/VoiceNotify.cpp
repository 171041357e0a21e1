/*
 * Posts voice codes to the registered window without waiting for it, and drops them when none is
 * set.
 */
#include "VoiceNotify.h"

void CVoiceNotify::VoiceMsgCallback(int code, void* user) {
  auto* self = static_cast<CVoiceNotify*>(user);
  if (self == nullptr) return;
  const HWND hWnd = self->m_hNotifyWnd.load();
  if (hWnd != nullptr) ::PostMessage(hWnd, self->m_nNotifyMsg.load(), static_cast<WPARAM>(code), 0);
}
