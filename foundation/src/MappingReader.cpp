#include "MappingReader.h"

#include <algorithm>
#include <cstring>

CMappingReader::~CMappingReader() { Close(); }

// A blocked writer wakes before the mailbox goes.
bool CMappingReader::Close() {
  if (!IsOpen()) return false;
  m_writable.Signal();
  return CMappingBase::Close();
}

// The length in the slot comes from the other process: it never reaches past
// the mailbox.
int CMappingReader::Read(void* buffer, DWORD capacity, DWORD* length, DWORD milliseconds) {
  if (!buffer || capacity == 0 || !IsOpen() || !m_pView) return chansync::ICondition::kFailed;
  const int code = m_readable.Wait(milliseconds);
  if (code != chansync::ICondition::kSignalled) return code;
  const uint32_t stored = SlotLength();
  if (stored == 0) {
    m_writable.Signal();
    return chansync::ICondition::kFailed;
  }
  const DWORD copied = std::min({static_cast<DWORD>(stored), capacity, m_dwCapacity});
  std::memcpy(buffer, Payload(), copied);
  if (length) *length = copied;
  SetSlotLength(0);
  m_writable.Signal();
  return chansync::ICondition::kSignalled;
}
