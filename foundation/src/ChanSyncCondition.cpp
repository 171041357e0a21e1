#include "ChanSyncCondition.h"

#include <algorithm>

namespace chansync {

int CCondition::Wait(DWORD milliseconds) {
  if (!m_hEvent) return kFailed;
  std::vector<HANDLE> handles{m_hEvent};
  handles.insert(handles.end(), m_interrupts.begin(), m_interrupts.end());
  const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, milliseconds);
  if (result == WAIT_OBJECT_0) return kSignalled;
  if (result == WAIT_TIMEOUT) return kTimedOut;
  if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size()) return kInterrupted;
  return kFailed;
}

bool CCondition::Signal() { return m_hEvent && SetEvent(m_hEvent); }

void CCondition::AddInterrupt(HANDLE handle) {
  if (std::find(m_interrupts.begin(), m_interrupts.end(), handle) == m_interrupts.end()) {
    m_interrupts.push_back(handle);
  }
}

bool CEventCondition::Create(bool manualReset, bool initialState, const wchar_t* name) {
  Close();
  if (name && *name) m_hEvent = OpenEventW(EVENT_ALL_ACCESS, FALSE, name);
  if (!m_hEvent) m_hEvent = CreateEventW(nullptr, manualReset, initialState, name);
  return m_hEvent != nullptr;
}

void CEventCondition::Close() {
  if (m_hEvent) CloseHandle(m_hEvent);
  m_hEvent = nullptr;
}

}  // namespace chansync
