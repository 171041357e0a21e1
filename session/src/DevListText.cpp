#include "DevListText.h"

#include <memoryapi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "wirox.h"

namespace {

// No download hands on a longer text.
constexpr size_t kReservedBytes = WIROX_JSON_TEXT_MAX;
// Pages are committed 2 MiB at a time.
constexpr size_t kCommitStep = size_t{2} << 20;
constexpr size_t kRefillBytes = 64 * 1024;

}  // namespace

CDevListText::Reader::Reader(CDevListText& text, size_t offset)
    : m_Text(text), m_pNext(text.m_pBase + offset), m_pEnd(m_pNext) {}

// A reader that has caught up waits for a good stretch more, not for every
// piece: each wake-up is a system call or two.
bool CDevListText::Reader::Refill() {
  const size_t length = m_Text.WaitFor(Tell() + kRefillBytes);
  m_pEnd = m_Text.m_pBase + length;
  return m_pNext != m_pEnd;
}

CDevListText::CDevListText()
    : m_pBase(static_cast<char*>(VirtualAlloc(nullptr, kReservedBytes, MEM_RESERVE, PAGE_READWRITE))) {}

CDevListText::~CDevListText() {
  if (m_pBase != nullptr) VirtualFree(m_pBase, 0, MEM_RELEASE);
}

bool CDevListText::Commit(size_t length) {
  if (length <= m_nCommitted) return true;
  if (m_pBase == nullptr || length > kReservedBytes) return false;
  const size_t target = std::min(kReservedBytes, (length + kCommitStep - 1) / kCommitStep * kCommitStep);
  if (VirtualAlloc(m_pBase + m_nCommitted, target - m_nCommitted, MEM_COMMIT, PAGE_READWRITE) == nullptr) return false;
  // Faulted in with one call, not a fault a page as the pieces are copied in.
  WIN32_MEMORY_RANGE_ENTRY range{m_pBase + m_nCommitted, target - m_nCommitted};
  PrefetchVirtualMemory(GetCurrentProcess(), 1, &range, 0);
  m_nCommitted = target;
  return true;
}

// The bytes are copied outside the lock: readers never look past the length
// published under it.
bool CDevListText::Append(const char* piece, size_t length) {
  if (!Commit(m_nWritten + length)) {
    Abandon();
    return false;
  }
  memcpy(m_pBase + m_nWritten, piece, length);
  m_nWritten += length;
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_nLength = m_nWritten;
  if (m_nLength >= m_nWanted) m_Grown.notify_all();
  return true;
}

void CDevListText::End() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_bEnded = true;
  m_Grown.notify_all();
}

void CDevListText::Abandon() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_bEnded = true;
  m_bAbandoned = true;
  m_Grown.notify_all();
}

bool CDevListText::Abandoned() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_bAbandoned;
}

size_t CDevListText::WaitFor(size_t length) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_nWanted = length;
  m_Grown.wait(lock, [&] { return m_nLength >= length || m_bEnded; });
  return m_nLength;
}

size_t CDevListText::Length() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_nLength;
}
