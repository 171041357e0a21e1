#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "qw/Paths.h"
#include "xFileLog.h"

namespace {

struct IndexCase {
  std::vector<std::wstring> arguments;
  int index;
};

class InstanceIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(InstanceIndex, ReadsOnlyAnArgumentThatBeginsWithTheOption) {
  EXPECT_EQ(xGetInstanceIndexOf(GetParam().arguments), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Arguments, InstanceIndex,
                         ::testing::Values(IndexCase{{L"client.exe", L"/instanceindex=3"}, 3},
                                           IndexCase{{L"client.exe", L"-x/instanceindex=3"}, 0},
                                           IndexCase{{L"client.exe", L"/instanceindex=-2"}, 0},
                                           IndexCase{{L"client.exe"}, 0}));

std::string Content(const std::wstring& path) {
  std::ifstream in(qw::ToNativePath(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(xFileLog, WritesNothingBeforeOpen) {
  xFileLog log;
  log.WriteA("dropped");
  EXPECT_TRUE(log.GetFilePath().empty());
}

TEST(xFileLog, StampedLinesInAFolderNamedAfterTheModule) {
  // The utility family takes paths without a drive as relative to the program.
  const std::wstring base = L"Q:\\found1-trace-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  std::filesystem::create_directories(qw::ToNativePath(std::wstring(L"Q:\\")));
  xFileLog log;
  log.SetEcho(false);
  ASSERT_TRUE(log.Open(base, "query.dll", L"Client.exe"));
  log.Write(L"");
  log.WriteA("value %d", 5);
  const std::wstring path = log.GetFilePath();
  const std::wregex name(LR"(.*\\query\\Client_\d{4}-\d\d-\d\d_\d\d_\d\d_\d\d\.txt)");
  EXPECT_TRUE(std::regex_match(path, name));
  const std::regex lines(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \d{3}\]\[\d{5,}\]  \r\n)"
                         R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \d{3}\]\[\d{5,}\] value 5\r\n)");
  EXPECT_TRUE(std::regex_match(Content(path), lines)) << Content(path);
  std::filesystem::remove_all(qw::ToNativePath(base));
}

}  // namespace

TEST(xFileLog, OpenCreatesAMissingBaseFolder) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("found-log-" + std::to_string(GetCurrentProcessId())) / "logs";
  std::filesystem::remove_all(base.parent_path());
  xFileLog log;
  log.SetEcho(false);
  ASSERT_TRUE(log.Open(base.wstring() + L"/", "query.dll", L"Client.exe"));
  log.WriteA("value %d", 5);
  EXPECT_TRUE(std::filesystem::is_directory(base / "query"));
  EXPECT_NE(Content(log.GetFilePath()).find("value 5"), std::string::npos);
  std::filesystem::remove_all(base.parent_path());
}

// Rolls may come within one second: each goes to a file of its own and no
// line written is lost.
TEST(xFileLog, RollsWithinOneSecondKeepEveryLine) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("found-roll-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::remove_all(base);
  xFileLog log;
  log.SetEcho(false);
  ASSERT_TRUE(log.Open(base.wstring() + L"/", "query.dll", L"Client.exe"));
  const std::string line(1000, 'x');
  const long lines = 2 * xFileLog::kRollSize / 1000 + 10;
  for (long n = 0; n < lines; ++n) log.WriteA("%s", line.c_str());
  uintmax_t kept = 0;
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(base / "query")) {
    kept += entry.file_size();
    ++files;
  }
  EXPECT_EQ(files, 3u);
  EXPECT_GE(kept, static_cast<uintmax_t>(lines) * 1000u);
  std::filesystem::remove_all(base);
}
