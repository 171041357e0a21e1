// A fresh temporary folder for one test, named in both forms: the
// Windows-style path the code under test takes and the native path.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

class TestFolder {
 public:
  TestFolder() {
    static int serial = 0;
    native_ = std::filesystem::temp_directory_path() /
              ("found1-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(native_);
    std::filesystem::create_directories(native_);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(native_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& Native() const { return native_; }
  // With a trailing backslash.
  std::wstring Windows() const {
    std::wstring path = native_.wstring() + L"\\";
    for (wchar_t& c : path) {
      if (c == L'/') c = L'\\';
    }
    return path;
  }
  static std::filesystem::path ToNative(std::wstring path) {
    for (wchar_t& c : path) {
      if (c == L'\\') c = L'/';
    }
    return std::filesystem::path(path);
  }

 private:
  std::filesystem::path native_;
};
