// The module of the utility family's process: knows its file name.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

class xApplication {
 public:
  xApplication() = default;
  virtual ~xApplication() = default;
  xApplication(const xApplication&) = delete;
  xApplication& operator=(const xApplication&) = delete;

  std::wstring GetModulePath();
  std::wstring GetModuleFolder();

 private:
  HMODULE m_hModule = nullptr;
  std::wstring m_strName;
  wchar_t m_szModulePath[MAX_PATH] = {};
  std::once_flag m_pathOnce;
};

// The process-wide instance.
xApplication& xGetApplication();
