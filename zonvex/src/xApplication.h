// The running program's full file path and its folder.
#pragma once

#include <string>

class xApplication {
 public:
  // False when the program's path cannot be read.
  bool Read();
  const std::wstring& GetModulePath() const { return m_path; }
  // With its trailing separator.
  std::wstring GetModuleFolder() const;
  // The part after the last separator, extension included.
  std::wstring GetProgramFileName() const;

 private:
  size_t NameStart() const;

  std::wstring m_path;
};
