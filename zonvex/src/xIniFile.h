// An INI file named by its full path.
#pragma once

#include <string>

class xIniFile {
 public:
  explicit xIniFile(std::wstring path) : m_path(std::move(path)) {}

  // The default when the file or the key is missing.
  int ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue) const;

 private:
  std::wstring m_path;
};
