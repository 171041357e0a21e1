#include "ModelTestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ConfigSelvoINI.h"
#include "Language.h"
#include <fstream>
#include "TimeHelpers.h"

namespace modeltest {

void UseTempConfigFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/modeltest-XXXXXX";
  std::string folder = mkdtemp(pattern);
  folder += "/";
  CString wide(folder.c_str());
  CConfigSelvoINI::GetInstance()->SetFolder(wide, wide);
}

void UseTestLanguage() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/modellang-XXXXXX";
  std::string path = std::string(mkdtemp(pattern)) + "/test.ini";
  std::ofstream(path) << "[STRING]\n31004=Alarm input\n39600=Sensor\n20085=No fix\n"
                         "86000=Load %.2f/%.2f count %d\n62047=Card out\n62048=Card in\n";
  CLanguage::GetInstance()->SetLangFile(CString(path.c_str()));
}

tagPackedTime PackedLocalNowPlus(int seconds) {
  SYSTEMTIME st = {};
  TimeToSystemTime(st, static_cast<int64_t>(time(nullptr)) + seconds);
  return Packed(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

void WithinOneSecond(const std::function<void()>& body) {
  for (;;) {
    ::testing::TestPartResultArray results;
    const time_t before = time(nullptr);
    {
      ::testing::ScopedFakeTestPartResultReporter capture(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      body();
    }
    if (time(nullptr) != before) continue;
    for (int i = 0; i < results.size(); ++i) {
      const ::testing::TestPartResult& result = results.GetTestPartResult(i);
      if (result.failed()) ADD_FAILURE_AT(result.file_name() ? result.file_name() : "?", result.line_number())
          << result.message();
    }
    return;
  }
}

}  // namespace modeltest
