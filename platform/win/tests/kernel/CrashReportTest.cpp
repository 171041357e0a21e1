#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "dbghelp.h"
#include "win/exceptions.h"
#include "win/fileapi.h"
#include "win/kernel.h"
#include "qt/ScratchFolder.h"

namespace {

wchar_t g_reportPath[512];

__attribute__((noinline)) size_t Recurse(size_t depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return Recurse(depth - 1) + frame[0];
}

DWORD WINAPI OverflowStack(LPVOID) { return static_cast<DWORD>(Recurse(SIZE_MAX)); }

// What a crash filter does: create the report file, write the report, close it.
LONG WINAPI WriteReportFilter(EXCEPTION_POINTERS* pointers) {
  HANDLE file = CreateFileW(g_reportPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return EXCEPTION_CONTINUE_SEARCH;
  MINIDUMP_EXCEPTION_INFORMATION exception = {GetCurrentThreadId(), pointers, FALSE};
  MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception, nullptr, nullptr);
  CloseHandle(file);
  return EXCEPTION_CONTINUE_SEARCH;
}

void OverflowOnAStartedThread() {
  SetUnhandledExceptionFilter(WriteReportFilter);
  HANDLE thread = CreateThread(nullptr, 0, OverflowStack, nullptr, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The filter runs inside the signal handler of the crashing thread: the report
// file is made without the handle table or the heap, whose locks the crash may hold.
TEST(CrashReportDeathTest, StackOverflowOnAStartedThreadIsReported) {
  const std::string native = qt::MakeScratchFolder("qorvi-crash");
  const std::string reportPath = native + "/report.txt";
  std::swprintf(g_reportPath, 512, L"%s\\report.txt", native.c_str());
  EXPECT_EXIT(OverflowOnAStartedThread(), testing::KilledBySignal(SIGSEGV), "");
  const std::string report = ReadText(reportPath);
  EXPECT_NE(report.find("Crash report\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Signal: 11 (SIGSEGV)\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Backtrace:\n"), std::string::npos) << report;
  std::remove(reportPath.c_str());
  rmdir(native.c_str());
}

}  // namespace
