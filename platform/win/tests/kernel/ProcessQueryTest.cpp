/*
 * Checks what a program can learn about processes and its own rights: the process snapshot,
 * handles opened by id, and the token. Real children made by StartSleeper serve as targets, and
 * the system's own answers, such as /proc/self/exe, getppid and geteuid, are the yardstick.
 * Several expectations depend on whether the tests run as root, because root may open the
 * processes of others and counts as elevated. Each test that starts a sleeper also terminates it
 * and closes its handles.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <psapi.h>
#include <tlhelp32.h>

#include <string>

#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

// readlink writes no terminator, so the string is built from the returned length. A failure gives
// an empty path.
std::wstring OwnImagePath() {
  char buffer[4096];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  return qw::Utf8ToWide(std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0));
}

// The command line is a local, writable string because CreateProcessW takes a mutable buffer. The
// caller owns both handles and has to end the process, which otherwise runs on for 30 seconds.
PROCESS_INFORMATION StartSleeper() {
  std::wstring line = L"/bin/sleep 30";
  STARTUPINFOW startup{};
  PROCESS_INFORMATION info{};
  EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  return info;
}

}  // namespace

TEST(ToolHelp, SnapshotListsThisProcessByItsExecutableName) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry{};
  // The structure's size must be set before the first call, which uses it to recognise the layout.
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // The loop goes on after the match instead of stopping, because the check below expects the
    // ERROR_NO_MORE_FILES left by the walk's end.
    if (entry.th32ProcessID != GetCurrentProcessId()) continue;
    found = true;
    const std::wstring path = OwnImagePath();
    EXPECT_EQ(std::wstring(entry.szExeFile), path.substr(path.rfind(L'/') + 1));
    EXPECT_EQ(entry.th32ParentProcessID, static_cast<DWORD>(::getppid()));
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  CloseHandle(snapshot);
}

TEST(ToolHelp, SnapshotHoldsOnlyTheUsersOwnProcesses) {
  if (::getuid() == 0) GTEST_SKIP() << "root owns the processes of the system";
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    EXPECT_NE(entry.th32ProcessID, 1u) << "init belongs to root";
  }
  CloseHandle(snapshot);
}

TEST(OpenProcess, ImagePathAndCreationTimeOfAProcessOfTheUser) {
  PROCESS_INFORMATION child = StartSleeper();
  // Opened from the id alone, this handle is separate from the one CreateProcessW returned, and
  // each needs its own CloseHandle.
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child.dwProcessId);
  ASSERT_NE(process, nullptr);
  wchar_t path[MAX_PATH];
  DWORD size = MAX_PATH;
  ASSERT_TRUE(QueryFullProcessImageNameW(process, 0, path, &size));
  EXPECT_EQ(std::wstring(path).substr(std::wstring(path).rfind(L'/')), L"/sleep");
  // On input `size` is the room in the buffer; on success it becomes the length without the
  // terminator.
  EXPECT_EQ(size, std::wcslen(path));
  DWORD tiny = 3;
  EXPECT_FALSE(QueryFullProcessImageNameW(process, 0, path, &tiny));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  wchar_t modulePath[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameExW(process, nullptr, modulePath, MAX_PATH), size);

  FILETIME created, exited, kernel, user, now;
  ASSERT_TRUE(GetProcessTimes(process, &created, &exited, &kernel, &user));
  GetSystemTimeAsFileTime(&now);
  // Joins the two halves into one 64-bit count of 100 ns units, which can be compared directly.
  const auto value = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  // 600,000,000 units of 100 ns are 60 seconds. The creation time may lie up to 2 seconds (a
  // thirtieth) ahead of now, and must be less than a minute old.
  constexpr uint64_t kMinute = 600000000;
  EXPECT_LE(value(created), value(now) + kMinute / 30);
  EXPECT_GT(value(created) + kMinute, value(now));

  TerminateProcess(child.hProcess, 1);
  CloseHandle(process);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}

TEST(OpenProcess, TerminatesAnOpenedProcessAndSignalsItsEnd) {
  PROCESS_INFORMATION child = StartSleeper();
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, child.dwProcessId);
  ASSERT_NE(process, nullptr);
  // A timeout of 0 only polls, which shows that the child is still running before it is
  // terminated.
  EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_TRUE(TerminateProcess(process, 0));
  EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
  // The end must be signalled on the handle from CreateProcessW too, not just on the one used to
  // terminate.
  EXPECT_EQ(WaitForSingleObject(child.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_FALSE(TerminateProcess(process, 0)) << "it has ended already";
  CloseHandle(process);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}

TEST(OpenProcess, RefusesOtherUsersAndUnknownIds) {
  if (::getuid() != 0) {
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 1), nullptr) << "init belongs to root";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  // The id is far above the largest one Linux hands out, so no process can have it.
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x7FFFFFF0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HANDLE self = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  wchar_t path[MAX_PATH];
  DWORD size = MAX_PATH;
  EXPECT_TRUE(QueryFullProcessImageNameW(self, 0, path, &size));
  EXPECT_EQ(std::wstring(path), OwnImagePath());
  CloseHandle(self);
}

TEST(Token, ANormalUserIsNotElevatedAndRootIs) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  TOKEN_ELEVATION elevation{};
  DWORD returned = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &returned));
  EXPECT_EQ(returned, sizeof(elevation));
  EXPECT_EQ(elevation.TokenIsElevated, ::geteuid() == 0 ? 1u : 0u);
  TOKEN_ELEVATION_TYPE type{};
  ASSERT_TRUE(GetTokenInformation(token, TokenElevationType, &type, sizeof(type), &returned));
  EXPECT_EQ(type, TokenElevationTypeDefault);
  // One byte is too little for the structure, so the call must refuse rather than write part of
  // it.
  EXPECT_FALSE(GetTokenInformation(token, TokenElevation, &elevation, 1, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                       0, &admins));
  // Starts as TRUE, so that for a normal user the FALSE has to come from the call.
  BOOL member = TRUE;
  ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
  EXPECT_EQ(member != FALSE, ::geteuid() == 0);
  FreeSid(admins);

  TOKEN_PRIVILEGES privileges{};
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid));
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // The call succeeds even when it couldn't enable the privilege; only the last error tells, so it
  // has to be read right after.
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, sizeof(privileges), nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ::geteuid() == 0 ? static_cast<DWORD>(ERROR_SUCCESS)
                                              : static_cast<DWORD>(ERROR_NOT_ALL_ASSIGNED));
  CloseHandle(token);
}
