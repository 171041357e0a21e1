// A configuration store over a fresh program folder and data folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ConfigSelvoINI.h"
#include "qw/Profile.h"

// Reaches the members that no accessor returns.
class ConfigSelvoINIPeer {
 public:
  static int InputTimeout(const CConfigSelvoINI& store) { return store.m_nInputTimeout; }
  static int AlarmCloseSec(const CConfigSelvoINI& store) { return store.m_nAlarmCloseSec; }
};

class ConfigStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    m_root = std::filesystem::temp_directory_path() /
             ("config-store-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(ProgramNative());
    std::filesystem::create_directories(DataNative());
  }
  void TearDown() override {
    m_store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  std::filesystem::path ProgramNative() const { return m_root / "bin"; }
  std::filesystem::path DataNative() const { return m_root / "lumbo"; }
  static std::wstring Folder(const std::filesystem::path& native) { return native.wstring() + L"/"; }

  CConfigSelvoINI& OpenStore() {
    m_store = std::make_unique<CConfigSelvoINI>();
    m_store->SetFolder(Folder(DataNative()).c_str(), Folder(ProgramNative()).c_str());
    return *m_store;
  }
  // A store over an existing "config.ini" of the program folder holding `content`.
  CConfigSelvoINI& OpenStoreWith(const std::string& content) {
    WriteText(ProgramNative() / "config.ini", content);
    return OpenStore();
  }

  // The file's bytes, with the profile writes done.
  static void WriteText(const std::filesystem::path& path, const std::string& content) {
    qw::FlushProfileFiles();
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string ReadText(const std::filesystem::path& path) {
    qw::FlushProfileFiles();
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  static std::wstring FileValue(const std::filesystem::path& path, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[512] = {};
    GetPrivateProfileStringW(section, key, L"<none>", buffer, 511, path.wstring().c_str());
    return buffer;
  }
  static unsigned Mode(const std::filesystem::path& path) {
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
  }

  std::filesystem::path m_root;
  std::unique_ptr<CConfigSelvoINI> m_store;
};
