/*
 * Checks how programs are started: by CreateProcessW with a Windows command line and by
 * ShellExecuteW, which hands documents, addresses and folders to xdg-open. Some tests read the
 * launches back from a ProcessRecorder, which must exist before the launch. Others start real
 * children, among them this executable itself with --kernel-child, whose exit code or output file
 * carries the answer. FakeOpener replaces xdg-open by a script through PATH, to see how the
 * opener's end is turned into ShellExecuteW's result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "qt/ProcessRecorder.h"
#include "qw/Paths.h"
#include "win/kernel.h"
#include "qt/ScratchFolder.h"

namespace {

// The link's text comes without a terminator, so its length is passed on; on failure the path is
// empty.
std::wstring OwnExecutable() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  return qw::Utf8ToWide(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0));
}

// Runs one command line under a recorder and returns the arguments it was split into. Any number
// of launches other than one gives an empty list, which matches no expected case.
std::vector<std::string> RecordedArgv(const wchar_t* commandLine) {
  qt::ProcessRecorder recorder;
  std::wstring line = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  const auto launches = recorder.Launches();
  return launches.size() == 1 ? launches[0].argv : std::vector<std::string>{};
}

TEST(CreateProcess, CommandLineSplitsByWindowsRules) {
  // Backslashes count only before a quote, where each pair becomes one. Three and a quote give a
  // backslash and a literal quote, so a\\\"b becomes a\"b. Two and a quote give a backslash and
  // open a quoted part, so c\\"d e" becomes c\d e. A doubled quote inside quotes is one literal
  // quote, and "" alone is an empty argument. The semicolon is plain text, as no shell is
  // involved.
  struct Case {
    const wchar_t* line;
    std::vector<std::string> argv;
  } cases[] = {
      {L"prog \"a b;c\" d", {"prog", "a b;c", "d"}},
      {L"\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
      {L"prog a\\\\\\\"b c\\\\\"d e\"", {"prog", "a\\\"b", "c\\d e"}},
      {L"prog \"\" x\\y", {"prog", "", "x\\y"}},
      {L"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},
      {L"prog ; rm -rf x", {"prog", ";", "rm", "-rf", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordedArgv(c.line), c.argv) << qw::WideToUtf8(c.line);
}

TEST(CreateProcess, RealChildGetsAnArgumentWithBlanksAndSemicolonAsOne) {
  const std::string folder = qt::MakeScratchFolder("kernel-test");
  const std::string output = folder + "/argv.txt";
  // The executable's path is quoted, the output path is not, so the latter must contain no blanks.
  // The child writes the arguments after it, one per line.
  std::wstring line = L"\"" + OwnExecutable() + L"\" --kernel-child echo " + qw::Utf8ToWide(output) +
                      L" \"two words; and more\" plain";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  // The thread handle has to be signalled as soon as the process has ended, hence no waiting time.
  EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WAIT_OBJECT_0);
  // Preset to a value other than 0, so that the success below must come from the call.
  DWORD code = STILL_ACTIVE;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "two words; and more\nplain\n");
  std::remove(output.c_str());
  ::rmdir(folder.c_str());
}

TEST(CreateProcess, MissingProgramFailsAndTerminateEndsAChild) {
  std::wstring missing = L"/nonexistent/kernel-test-program --flag";
  STARTUPINFOW startup{};
  PROCESS_INFORMATION info{};
  EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  std::wstring sleeper = L"/bin/sleep 30";
  ASSERT_TRUE(CreateProcessW(nullptr, sleeper.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // The code given here becomes the child's exit code, and the refused second call with 6 comes
  // after it was read.
  EXPECT_TRUE(TerminateProcess(info.hProcess, 5));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  EXPECT_EQ(code, 5u);
  EXPECT_FALSE(TerminateProcess(info.hProcess, 6)) << "it has ended already";
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
}

TEST(NamedMutex, AnotherProcessSeesThatTheNameExists) {
  const std::wstring name = L"Global\\kernel-test-mutex-" + std::to_wstring(GetCurrentProcessId());
  // Starts a child that looks for the mutex and reports by exit code: 3 if the name was free, 7 if
  // it existed. Waiting for its end matters, since the child's own hold on the name must be gone
  // before the next check.
  auto childExitCode = [&] {
    std::wstring line = L"\"" + OwnExecutable() + L"\" --kernel-child mutex \"" + name + L"\"";
    STARTUPINFOW startup{};
    PROCESS_INFORMATION info{};
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return code;
  };
  EXPECT_EQ(childExitCode(), 3u) << "nobody holds the name yet";
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Creating an existing name still gives a usable handle, and only the last error shows the
  // difference. It is a second hold on the name, so both handles must be closed before the name is
  // free.
  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(childExitCode(), 7u);
  CloseHandle(again);
  CloseHandle(mutex);
  EXPECT_EQ(childExitCode(), 3u) << "the name is free again";
}

TEST(ShellExecute, ExecutablesRunWithArgumentsDocumentsAndUrlsOpenWithXdgOpen) {
  const std::string folder = qt::MakeScratchFolder("kernel-test");
  const std::string document = folder + "/report.txt";
  // The document must exist: as the missing /nonexistent/doc.txt below shows, a path is checked
  // before it is handed on.
  std::ofstream(document) << "x";
  qt::ProcessRecorder recorder;
  const std::wstring self = OwnExecutable();
  // ShellExecuteW reports through its returned value: above 32 means success, 32 or less is an
  // error code.
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", self.c_str(), L"-a \"b c\"", nullptr, 1)), 32);
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, qw::Utf8ToWide(document).c_str(), nullptr, nullptr, 1)), 32);
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"http://127.0.0.1/a?b=1;c", nullptr, nullptr, 1)), 32);
  EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"/nonexistent/doc.txt", nullptr, nullptr, 1)), 32);
  const auto launches = recorder.Launches();
  // Four calls but three launches, since the missing document must fail without starting anything.
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_EQ(launches[0].program, qw::WideToUtf8(self));
  EXPECT_EQ(launches[0].argv, (std::vector<std::string>{qw::WideToUtf8(self), "-a", "b c"}));
  EXPECT_EQ(launches[0].verb, "open");
  EXPECT_EQ(launches[1].argv, (std::vector<std::string>{"xdg-open", document}));
  // The second call passed no verb, which has to count as "open".
  EXPECT_EQ(launches[1].verb, "open");
  EXPECT_EQ(launches[2].argv, (std::vector<std::string>{"xdg-open", "http://127.0.0.1/a?b=1;c"}));
  std::remove(document.c_str());
  ::rmdir(folder.c_str());
}

TEST(ShellExecute, TheFileManagerShowsTheFolderItsParametersName) {
  qt::ProcessRecorder recorder;
  // A plain path is opened itself. With /select, the folder holding the file is opened, since
  // xdg-open can't mark a file; a blank before the switch is allowed. For /x.jpg the part before
  // the last slash would be empty, so the root must be named as "/".
  struct Case {
    const wchar_t* parameters;
    const char* folder;
  } cases[] = {
      {L"/tmp/media", "/tmp/media"},
      {L" /select,/tmp/media/day/J1.JPG", "/tmp/media/day"},
      {L"/select,/x.jpg", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"Explorer.exe", c.parameters, nullptr, 1)), 32);
  }
  const auto launches = recorder.Launches();
  ASSERT_EQ(launches.size(), std::size(cases));
  for (size_t n = 0; n < launches.size(); ++n) {
    EXPECT_EQ(launches[n].argv, (std::vector<std::string>{"xdg-open", cases[n].folder})) << n;
  }
}

// A PATH whose only xdg-open runs `body`; the caller's PATH comes back after.
class FakeOpener {
 public:
  // Saves PATH before replacing it. An empty `body` leaves the folder without a script, which
  // stands for a system without xdg-open. As PATH then holds this folder alone, the scripts must
  // name other programs by their full path, like /bin/sh and /bin/sleep.
  explicit FakeOpener(const std::string& body) : folder_(qt::MakeScratchFolder("fake-opener")) {
    if (const char* path = std::getenv("PATH")) savedPath_ = path;
    if (!body.empty()) {
      const std::string script = folder_ + "/xdg-open";
      std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
      ::chmod(script.c_str(), 0755);
    }
    ::setenv("PATH", folder_.c_str(), 1);
  }
  ~FakeOpener() {
    ::setenv("PATH", savedPath_.c_str(), 1);
    // The files go before the folder, because rmdir removes only empty folders. Removing one that
    // was never made does no harm.
    std::remove((folder_ + "/xdg-open").c_str());
    std::remove(PidFile().c_str());
    ::rmdir(folder_.c_str());
  }
  // Where a script may leave its process id; the class itself only deletes the file.
  std::string PidFile() const { return folder_ + "/pid"; }

 private:
  std::string folder_;
  std::string savedPath_;
};

INT_PTR OpenDocument(const wchar_t* target) {
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, target, nullptr, nullptr, 1));
}

INT_PTR OpenFolderInFileManager(const wchar_t* folder) {
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"Explorer.exe", folder, nullptr, 1));
}

TEST(ShellExecute, AnOpenerThatFailsOrIsMissingIsReportedAsTheShellReportsIt) {
  struct Case {
    const char* opener;  // empty: no xdg-open at all
    INT_PTR expected;
  } cases[] = {
      {"exit 3", SE_ERR_NOASSOC},
      {"exit 4", SE_ERR_NOASSOC},
      {"exit 2", SE_ERR_FNF},
      {"", SE_ERR_NOASSOC},
  };
  for (const Case& c : cases) {
    // Made anew for each case: its destructor puts PATH back before the next one saves it.
    FakeOpener opener(c.opener);
    EXPECT_EQ(OpenDocument(L"http://127.0.0.1/web"), c.expected) << c.opener;
    EXPECT_EQ(OpenFolderInFileManager(L"/tmp"), c.expected) << c.opener;
  }
}

TEST(ShellExecute, AnOpenerThatEndsWellOrKeepsRunningHasOpenedTheTarget) {
  {
    // The inner block ends this opener, so PATH is restored before the second one is set up.
    FakeOpener opener("exit 0");
    EXPECT_GT(OpenDocument(L"http://127.0.0.1/web"), 32);
  }
  FakeOpener opener("echo $$ > \"${0%/*}/pid\"; exec /bin/sleep 30");
  EXPECT_GT(OpenFolderInFileManager(L"/tmp"), 32) << "the opener still runs: it has handed the folder on";
  pid_t pid = 0;
  std::ifstream(opener.PidFile()) >> pid;
  // Stops the test if no id could be read, because kill with 0 would signal the tests' own process
  // group.
  ASSERT_GT(pid, 0);
  // Signal 0 sends nothing and only asks whether the process exists; the SIGTERM after it ends the
  // sleeper early.
  EXPECT_EQ(::kill(pid, 0), 0) << "ShellExecute came back while the opener runs";
  ::kill(pid, SIGTERM);
}

}  // namespace
