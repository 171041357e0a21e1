#include "CrashDumpHandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> DumpFiles(const fs::path& folder, const std::string& application) {
  const std::regex name(application + R"(_\d{4}_\d{2}_\d{2} \d{2}-\d{2}-\d{2}\.dmp)");
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    if (std::regex_match(entry.path().filename().string(), name)) files.push_back(entry.path());
  }
  return files;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path ExecutableFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return TestFolder::ToNative(std::wstring(path, length)).parent_path();
}

// Calls the filter the handler installed, the way a crash would, and puts
// back the filter that was there before.
LONG CallInstalledFilter(const char* application, EXCEPTION_POINTERS* pointers) {
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(nullptr);
  CrashDumpHandler::Install(application);
  const LPTOP_LEVEL_EXCEPTION_FILTER filter = SetUnhandledExceptionFilter(previous);
  return filter(pointers);
}

struct NamedDump {
  const char* application;
  const char* prefix;
};

class CrashDumpFilterTest : public ::testing::TestWithParam<NamedDump> {
 protected:
  void TearDown() override {
    for (const auto& file : DumpFiles(dumpFolder_, GetParam().prefix)) fs::remove(file);
  }

  const fs::path dumpFolder_ = ExecutableFolder() / "Mdump";
};

TEST_P(CrashDumpFilterTest, WritesReportNamedAfterApplicationAndContinuesSearch) {
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  record.ExceptionAddress = reinterpret_cast<PVOID>(0x401000);
  record.NumberParameters = 2;
  record.ExceptionInformation[1] = 0x10;
  CONTEXT context = {};
  EXCEPTION_POINTERS pointers = {&record, &context};

  EXPECT_EQ(CallInstalledFilter(GetParam().application, &pointers), EXCEPTION_CONTINUE_SEARCH);

  const auto files = DumpFiles(dumpFolder_, GetParam().prefix);
  ASSERT_EQ(files.size(), 1u);
  const std::string report = ReadText(files[0]);
  EXPECT_NE(report.find("Thread: " + std::to_string(GetCurrentThreadId()) + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Exception code: 0xC0000005\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Exception address: 0x0000000000401000\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Fault address (read): 0x0000000000000010\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Backtrace:\n"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Names, CrashDumpFilterTest,
                         ::testing::Values(NamedDump{"lumbo", "lumbo"}, NamedDump{nullptr, "Application"}));

enum class Crash { NullWrite, Abort, StackOverflow };

__attribute__((noinline)) size_t Recurse(size_t depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return Recurse(depth - 1) + frame[0];
}

// A real SIGSEGV in every build: UBSan would stop the null store before it faults.
__attribute__((noinline, no_sanitize("null"))) void WriteThroughNull() {
  volatile int* volatile target = nullptr;
  *target = 1;
}

void InstallAndCrash(Crash crash) {
  CrashDumpHandler::Install("lumbo");
  switch (crash) {
    case Crash::NullWrite:
      WriteThroughNull();
      break;
    case Crash::Abort:
      std::abort();
    case Crash::StackOverflow:
      Recurse(SIZE_MAX);
      break;
  }
}

struct CrashCase {
  const char* name;
  Crash crash;
  int signal;
  std::vector<std::string> lines;
};

// Each case dies in a child process that re-runs this test program in a
// program folder of its own, named by the parent, so the dump lands where the
// parent can find it.
class CrashFolderDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // The sanitizer's own signal handling stands between the crash and the
    // handler under test.
    GTEST_SKIP() << "crash handling is not testable under ThreadSanitizer";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (InChild()) {
      // The child runs the test body up to the crash in the folder its parent named.
      const char* named = std::getenv("QORVI_PROGRAM_DIR");
      ASSERT_NE(named, nullptr);
      folderPath_ = named;
      return;
    }
    folder_.emplace();
    folderPath_ = folder_->Native();
    const char* previous = std::getenv("QORVI_PROGRAM_DIR");
    if (previous) previousProgramDir_ = previous;
    ::setenv("QORVI_PROGRAM_DIR", folderPath_.c_str(), 1);
  }
  void TearDown() override {
    if (InChild() || !folder_) return;
    if (previousProgramDir_) {
      ::setenv("QORVI_PROGRAM_DIR", previousProgramDir_->c_str(), 1);
    } else {
      ::unsetenv("QORVI_PROGRAM_DIR");
    }
  }

  static bool InChild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }
  const fs::path& Folder() const { return folderPath_; }

 private:
  std::optional<TestFolder> folder_;
  fs::path folderPath_;
  std::optional<std::string> previousProgramDir_;
};

class CrashDumpDeathTest : public CrashFolderDeathTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashDumpDeathTest, DiesOfTheSignalAfterWritingTheReport) {
  EXPECT_EXIT(InstallAndCrash(GetParam().crash), ::testing::KilledBySignal(GetParam().signal), "");

  const auto files = DumpFiles(Folder() / "Mdump", "lumbo");
  ASSERT_EQ(files.size(), 1u);
  const std::string report = ReadText(files[0]);
  for (const auto& line : GetParam().lines) EXPECT_NE(report.find(line + "\n"), std::string::npos) << line;
  const auto backtrace = report.find("Backtrace:\n");
  ASSERT_NE(backtrace, std::string::npos) << report;
  EXPECT_NE(report.find("[0x", backtrace), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashDumpDeathTest,
    ::testing::Values(CrashCase{"NullWrite",
                                Crash::NullWrite,
                                SIGSEGV,
                                {"Signal: 11 (SIGSEGV)", "Exception code: 0xC0000005",
                                 "Fault address (write): 0x0000000000000000"}},
                      CrashCase{"Abort", Crash::Abort, SIGABRT, {"Signal: 6 (SIGABRT)", "Exception code: 0xC0000409"}},
                      CrashCase{"StackOverflow",
                                Crash::StackOverflow,
                                SIGSEGV,
                                {"Signal: 11 (SIGSEGV)", "Exception code: 0xC0000005"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrashFolderDeathTest, NoDumpWhereTheDumpFolderCannotBeMade) {
  std::ofstream(Folder() / "Mdump") << "a file in the folder's place";

  EXPECT_EXIT(InstallAndCrash(Crash::NullWrite), ::testing::KilledBySignal(SIGSEGV), "");

  EXPECT_EQ(ReadText(Folder() / "Mdump"), "a file in the folder's place");
  EXPECT_TRUE(DumpFiles(Folder(), "lumbo").empty());
}

}  // namespace
