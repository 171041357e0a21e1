// A fresh folder for one test of the language, folder and logo classes, in
// native form and in the Windows form the code takes (trailing backslash).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class LanguageTestFolder {
 public:
  LanguageTestFolder() {
    static int serial = 0;
    m_native = std::filesystem::temp_directory_path() /
               ("lang-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(m_native);
    std::filesystem::create_directories(m_native);
  }
  ~LanguageTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_native, ignored);
  }
  LanguageTestFolder(const LanguageTestFolder&) = delete;
  LanguageTestFolder& operator=(const LanguageTestFolder&) = delete;

  const std::filesystem::path& Native() const { return m_native; }
  std::wstring Windows() const { return ToWindows(m_native.wstring()) + L"\\"; }
  std::wstring File(const std::wstring& name) const { return Windows() + name; }

  void Write(const std::filesystem::path& relative, const std::string& content) const {
    std::filesystem::create_directories((m_native / relative).parent_path());
    std::ofstream(m_native / relative, std::ios::binary) << content;
  }

  static std::wstring ToWindows(std::wstring path) {
    for (wchar_t& c : path) {
      if (c == L'/') c = L'\\';
    }
    return path;
  }

 private:
  std::filesystem::path m_native;
};
