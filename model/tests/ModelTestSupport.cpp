#include "ModelTestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ConfigSelvoINI.h"
#include "Language.h"
#include "TimeHelpers.h"

namespace modeltest {
namespace {

// A new folder in the test's temporary folder (TMPDIR), so that test programs
// running side by side never share one.
std::string MakeTempFolder(const char* prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
  return mkdtemp(pattern.data());
}

}  // namespace

void UseTempConfigFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string folder = MakeTempFolder("modeltest") + "/";
  CString wide(folder.c_str());
  CConfigSelvoINI::GetInstance()->SetFolder(wide, wide);
}

void UseTestLanguage() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string path = MakeTempFolder("modellang") + "/test.ini";
  std::ofstream(path) << "[STRING]\n31004=Alarm input\n39600=Sensor\n20085=No fix\n"
                         "86000=Load %.2f/%.2f count %d\n62047=Card out\n62048=Card in\n";
  CLanguage::GetInstance()->SetLangFile(CString(path.c_str()));
}

int64_t NowSeconds() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  return SystemTimeToTime(now);
}

tagPackedTime PackedLocalNowPlus(int seconds) {
  SYSTEMTIME st = {};
  TimeToSystemTime(st, NowSeconds() + seconds);
  return Packed(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

void WithinOneSecond(const std::function<void()>& body) {
  for (;;) {
    ::testing::TestPartResultArray results;
    const int64_t before = NowSeconds();
    {
      ::testing::ScopedFakeTestPartResultReporter capture(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      body();
    }
    if (NowSeconds() != before) continue;
    for (int i = 0; i < results.size(); ++i) {
      const ::testing::TestPartResult& result = results.GetTestPartResult(i);
      if (result.failed()) ADD_FAILURE_AT(result.file_name() ? result.file_name() : "?", result.line_number())
          << result.message();
    }
    return;
  }
}

}  // namespace modeltest
