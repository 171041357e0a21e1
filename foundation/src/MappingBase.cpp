#include "MappingBase.h"

#include <cstring>
#include <string>

namespace {
constexpr size_t kMaxName = 260;
}

CMappingBase::~CMappingBase() { Release(); }

// The mapping and its events are opened when they exist and made otherwise,
// so either side may come first. They are open to this user only.
bool CMappingBase::Open(const wchar_t* name, DWORD capacity, bool global) {
  if (IsOpen() || capacity == 0 || !name) return false;
  const std::wstring mapping = std::wstring(global ? L"Global\\" : L"Local\\") + name;
  if (mapping.size() + wcslen(L"-EventTerminate") >= kMaxName) return false;
  m_dwCapacity = capacity;
  if (!OpenMapping(mapping) || !OpenEvents(mapping)) {
    Release();
    return false;
  }
  m_writable.AddInterrupt(m_terminate.GetEvent());
  m_readable.AddInterrupt(m_terminate.GetEvent());
  return true;
}

bool CMappingBase::Close() {
  if (!IsOpen()) return false;
  m_terminate.Signal();
  SwitchToThread();
  Release();
  return true;
}

uint32_t CMappingBase::SlotLength() const {
  uint32_t length;
  std::memcpy(&length, m_pView, sizeof(length));
  return length;
}

void CMappingBase::SetSlotLength(uint32_t length) { std::memcpy(m_pView, &length, sizeof(length)); }

bool CMappingBase::OpenMapping(const std::wstring& name) {
  const DWORD bytes = m_dwCapacity + sizeof(uint32_t);
  m_hMapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
  if (!m_hMapping) m_hMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name.c_str());
  if (!m_hMapping) return false;
  m_pView = static_cast<BYTE*>(MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, bytes));
  return m_pView != nullptr;
}

bool CMappingBase::OpenEvents(const std::wstring& name) {
  return m_writable.Create(false, true, (name + L"-EventWritable").c_str()) &&
         m_readable.Create(false, false, (name + L"-EventReadable").c_str()) &&
         m_terminate.Create(true, false, (name + L"-EventTerminate").c_str());
}

void CMappingBase::Release() {
  if (m_pView) UnmapViewOfFile(m_pView);
  m_pView = nullptr;
  m_writable.Close();
  m_readable.Close();
  m_terminate.Close();
  if (m_hMapping) CloseHandle(m_hMapping);
  m_hMapping = nullptr;
  m_writable.ClearInterrupts();
  m_readable.ClearInterrupts();
}
