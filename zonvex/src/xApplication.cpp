#include "xApplication.h"

#include <windows.h>

bool xApplication::Read() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  m_path = path;
  return true;
}

size_t xApplication::NameStart() const {
  const size_t separator = m_path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? 0 : separator + 1;
}

std::wstring xApplication::GetModuleFolder() const { return m_path.substr(0, NameStart()); }

std::wstring xApplication::GetProgramFileName() const { return m_path.substr(NameStart()); }
