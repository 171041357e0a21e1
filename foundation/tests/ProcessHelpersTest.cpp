#include <gtest/gtest.h>
#include <shlwapi.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CommonUtility.h"
#include "xUtility.h"

namespace {

std::wstring OwnExeName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring text = path;
  return text.substr(text.find_last_of(L"\\/") + 1);
}

// A copy of sleep of this test's own, so killing by its path ends no other program's sleeps.
std::wstring PrivateSleeper() {
  namespace fs = std::filesystem;
  static const fs::path copy = [] {
    const fs::path path = fs::temp_directory_path() / ("qorvi-sleeper-" + std::to_string(getpid()));
    fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
    return path;
  }();
  return copy.wstring();
}

PROCESS_INFORMATION StartSleeper(const std::wstring& program = L"/bin/sleep") {
  std::wstring line = program + L" 30";
  STARTUPINFOW startup = {};
  PROCESS_INFORMATION info = {};
  EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  return info;
}

TEST(ProcessHelpers, FindsThisProcessByNameAndItsImageAndUptime) {
  DWORD id = 0;
  ASSERT_TRUE(FindProcessByName(OwnExeName().c_str(), &id));
  const std::wstring upper = [] {
    std::wstring name = OwnExeName();
    for (wchar_t& c : name) c = towupper(c);
    return name;
  }();
  DWORD byUpper = 0;
  EXPECT_TRUE(FindProcessByName(upper.c_str(), &byUpper)) << "names compare ignoring case";
  EXPECT_FALSE(FindProcessByName(L"no-such-program-here", &id));

  wchar_t image[MAX_PATH] = {};
  ASSERT_TRUE(GetProcessImagePath(GetCurrentProcessId(), image));
  // The program folder may be configured elsewhere, so only the file names match.
  wchar_t own[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  EXPECT_STREQ(PathFindFileNameW(image), PathFindFileNameW(own));

  int days = -1, hours = -1, minutes = -1, seconds = -1;
  ASSERT_TRUE(GetProcessUptime(GetCurrentProcessId(), &days, &hours, &minutes, &seconds));
  EXPECT_EQ(days, 0);
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 60);
}

TEST(ProcessHelpers, ASingleInstanceHasNoOther) {
  EXPECT_FALSE(IsAnotherInstanceRunning());
  EXPECT_FALSE(WaitNoOtherInstance()) << "answers at once when none is found";
}

TEST(ProcessHelpers, TerminatesByIdAndByPath) {
  PROCESS_INFORMATION first = StartSleeper();
  EXPECT_TRUE(TerminateProcessById(first.dwProcessId));
  EXPECT_EQ(WaitForSingleObject(first.hProcess, INFINITE), WAIT_OBJECT_0);

  PROCESS_INFORMATION second = StartSleeper(PrivateSleeper());
  wchar_t image[MAX_PATH] = {};
  ASSERT_TRUE(GetProcessImagePath(second.dwProcessId, image));
  EXPECT_TRUE(KillProcessesByPath(image));
  EXPECT_EQ(WaitForSingleObject(second.hProcess, INFINITE), WAIT_OBJECT_0);
  std::filesystem::remove(PrivateSleeper());
  EXPECT_FALSE(KillProcessesByPath(L"/no/such/program"));
  for (const auto& info : {first, second}) {
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
  EXPECT_FALSE(TerminateProcessById(0x7FFFFFF0));
}

TEST(TokenHelpers, AnswersFollowTheUser) {
  const bool root = ::geteuid() == 0;
  EXPECT_EQ(IsProcessElevated(), root);
  EXPECT_EQ(IsRunAsAdmin(), root);
  EXPECT_EQ(IsUserInAdminGroup(), root);
  EXPECT_EQ(EnableDebugPrivilege(), root);
  EXPECT_FALSE(IsElevationLimited());
}

TEST(xFormatErrorText, SystemTextWithTheCodeOrNothing) {
  EXPECT_EQ(xFormatErrorText(ERROR_ACCESS_DENIED), L"Access is denied.\r\n.(5)");
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(xFormatErrorText(0), L"The system cannot find the file specified.\r\n.(2)");
  EXPECT_EQ(xFormatErrorText(0x1234567), L"");
}

}  // namespace
