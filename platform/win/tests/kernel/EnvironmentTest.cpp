/*
 * Exercises environment variables, `%NAME%` expansion, the command line and the user and computer
 * names, mostly through the size rules of their buffers. A result that fits reports its length,
 * while a buffer that is too small yields the size to ask for. The variables are process-wide, so
 * the tests use names of their own and delete them with a null value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

TEST(Environment, SetGetAndSizeRules) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"KERNEL_TEST_VAR", L"值 value"));
  wchar_t buffer[32];
  EXPECT_EQ(GetEnvironmentVariableW(L"KERNEL_TEST_VAR", buffer, 32), 7u);
  EXPECT_STREQ(buffer, L"值 value");
  // The value has 7 characters, so a buffer of 7 lacks one cell for the terminator and 8 is
  // returned.
  EXPECT_EQ(GetEnvironmentVariableW(L"KERNEL_TEST_VAR", buffer, 7), 8u) << "too small: the size needed with the terminator";
  ASSERT_TRUE(SetEnvironmentVariableW(L"KERNEL_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(L"KERNEL_TEST_VAR", buffer, 32), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(Environment, ExpandsKnownNamesAndAppDataLeavesUnknownOnes) {
  SetEnvironmentVariableW(L"KERNEL_TEST_DIR", L"/data");
  SetEnvironmentVariableW(L"XDG_CONFIG_HOME", L"/home/op/.cfg");
  wchar_t buffer[128];
  const DWORD needed = ExpandEnvironmentStringsW(L"%APPDATA%\\Qorvi %KERNEL_TEST_DIR%/x %NOT_SET_ANYWHERE% 50%", buffer, 128);
  const std::wstring expected = L"/home/op/.cfg\\Qorvi /data/x %NOT_SET_ANYWHERE% 50%";
  EXPECT_EQ(std::wstring(buffer), expected);
  EXPECT_EQ(needed, expected.size() + 1);
  // "/data" takes 5 characters and a terminator, hence 6 although only 3 cells are offered.
  EXPECT_EQ(ExpandEnvironmentStringsW(L"%KERNEL_TEST_DIR%", buffer, 3), 6u);
  SetEnvironmentVariableW(L"KERNEL_TEST_DIR", nullptr);
}

TEST(Environment, CommandLineAndIdentity) {
  const std::wstring line = GetCommandLineW();
  EXPECT_NE(line.find(L"test_win_kernel"), std::wstring::npos);
  wchar_t name[256];
  DWORD size = 256;
  EXPECT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(size, std::wcslen(name) + 1);
  size = 1;
  EXPECT_FALSE(GetComputerNameW(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_GT(size, 1u);
}

}  // namespace
