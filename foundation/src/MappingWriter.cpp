/*
 * Places one message at a time in a shared-memory slot: Write waits for the writable signal,
 * stores payload and length, then raises the readable signal. Close first gives the reader up to
 * 1000 ms to take what is left.
 */
#include "MappingWriter.h"

#include <cstring>

namespace {
constexpr DWORD kCloseFlushMs = 1000;
}

CMappingWriter::~CMappingWriter() { Close(); }

bool CMappingWriter::Close() {
  if (!IsOpen()) return false;
  Flush(kCloseFlushMs);
  return CMappingBase::Close();
}

bool CMappingWriter::Flush(DWORD milliseconds) {
  if (!m_pView) return false;
  FlushViewOfFile(m_pView, 0);
  m_readable.Signal();
  const bool writable = m_writable.Wait(milliseconds) == chansync::ICondition::kSignalled;
  m_readable.Signal();
  return writable;
}

int CMappingWriter::Write(const void* data, DWORD length, DWORD milliseconds) {
  // A length of 0 is refused because the reader treats it as an empty slot and fails.
  if (!IsOpen() || !m_pView || !data || length == 0 || length > m_dwCapacity) return chansync::ICondition::kFailed;
  const int code = m_writable.Wait(milliseconds);
  if (code != chansync::ICondition::kSignalled) return code;
  std::memcpy(Payload(), data, length);
  SetSlotLength(length);
  m_readable.Signal();
  return chansync::ICondition::kSignalled;
}
