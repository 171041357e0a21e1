#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "objbase.h"
#include "qw/DebugOutput.h"
#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

// A file of our own in the program folder, for as long as the test runs.
class ProgramFolderFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = qw::ProgramFolder() + "/kernel-test-" + std::to_string(GetCurrentProcessId()) + ".so";
    std::ofstream(path_) << "x";
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::wstring Path() const { return qw::Utf8ToWide(path_); }

 private:
  std::string path_;
};

TEST_F(ProgramFolderFile, VersionResourceCarriesTheBuildVersion) {
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(Path().c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(Path().c_str(), 0, size, data.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
  unsigned parts[4] = {};
  std::sscanf(QORVI_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  EXPECT_EQ(fixed->dwFileVersionMS, (parts[0] << 16) | parts[1]);
  EXPECT_EQ(fixed->dwFileVersionLS, (parts[2] << 16) | parts[3]);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &length));
  EXPECT_EQ(length, 4u);
  wchar_t block[64];
  std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", translation[0], translation[1]);
  wchar_t* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(data.data(), block, reinterpret_cast<LPVOID*>(&text), &length));
  EXPECT_EQ(std::wstring(text), qw::Utf8ToWide(QORVI_VERSION));
  EXPECT_FALSE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\CompanyName", reinterpret_cast<LPVOID*>(&text), &length));
}

TEST(VersionResources, FilesOutsideTheProgramFolderHaveNone) {
  EXPECT_EQ(GetFileVersionInfoSizeW(L"/bin/sh", nullptr), 0u);
  EXPECT_EQ(GetFileVersionInfoSizeW(L"/nonexistent/x.exe", nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Guids, NewGuidsAreRandomVersion4AndFormatAsRegistryText) {
  std::set<std::wstring> seen;
  for (int i = 0; i < 50; ++i) {
    GUID guid;
    ASSERT_EQ(CoCreateGuid(&guid), S_OK);
    EXPECT_EQ(guid.Data3 >> 12, 4);
    wchar_t text[39];
    ASSERT_EQ(StringFromGUID2(guid, text, 39), 39);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 50u);
  const GUID known = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  wchar_t text[39];
  StringFromGUID2(known, text, 39);
  EXPECT_STREQ(text, L"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
  EXPECT_EQ(StringFromGUID2(known, text, 38), 0);
}

TEST(DebugOutput, NarrowTextArrivesWideThroughTheSink) {
  std::wstring said;
  qw::SetDebugOutputSink([&](const std::wstring& text) { said += text; });
  OutputDebugStringA("plain ascii\n");
  OutputDebugStringW(L"宽\n");
  qw::SetDebugOutputSink(nullptr);
  EXPECT_EQ(said, L"plain ascii\n宽\n");
}

}  // namespace
