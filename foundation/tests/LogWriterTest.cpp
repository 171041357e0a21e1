#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "LogWriter.h"
#include "TestFolder.h"
#include "qt/TestClock.h"

namespace {

class LogWriterTest : public ::testing::Test {
 protected:
  void WriteIni(const wchar_t* key, const wchar_t* value) {
    WritePrivateProfileStringW(L"LOG", key, value, (program.Windows() + L"LOG.INI").c_str());
  }
  std::unique_ptr<CLogWriter> MakeWriter() {
    return std::make_unique<CLogWriter>(program.Windows().c_str(), L"app", data.Windows().c_str());
  }
  std::filesystem::path LogFolder() const { return program.Native() / "Log" / "app"; }
  static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  static std::string Content(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  qt::ManualClock clock;
  TestFolder program;
  TestFolder data;
};

struct SizeCase {
  const wchar_t* setting;
  int budget;
};

class LogSizeSetting : public LogWriterTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LogSizeSetting, GivesBudgetInMegabytes) {
  WriteIni(L"SIZE", GetParam().setting);
  EXPECT_EQ(MakeWriter()->GetSizeLimit(), GetParam().budget);
}

INSTANTIATE_TEST_SUITE_P(LogIni, LogSizeSetting,
                         ::testing::Values(SizeCase{L"5", 5}, SizeCase{L"1025", 5}, SizeCase{L"0", 5},
                                           SizeCase{L"6", 6}, SizeCase{L"1024", 1024}, SizeCase{L"-3", 5}));

TEST_F(LogWriterTest, DefaultsWithoutLogIni) {
  auto writer = MakeWriter();
  EXPECT_EQ(writer->GetLevel(), 2);
  EXPECT_EQ(writer->GetSizeLimit(), 5);
}

TEST_F(LogWriterTest, NameAndLinePrefixFollowTheFormat) {
  auto writer = MakeWriter();
  writer->SetLogName(L"lumbo");
  writer->Log(2, L"vehicle %s count %d", L"A1", 7);
  writer->Log(1, L"step trace");
  const auto files = FilesIn(LogFolder());
  ASSERT_EQ(files.size(), 1u);
  const std::regex name(R"(lumbo----\d{4}-\d\d-\d\d \d\d-\d\d-\d\d----\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.log)");
  EXPECT_TRUE(std::regex_match(files[0].filename().string(), name)) << files[0];
  const std::regex line(R"(\d{4}-\d\d-\d\d   \d\d:\d\d:\d\d   vehicle A1 count 7\r\n)");
  EXPECT_TRUE(std::regex_match(Content(files[0]), line)) << Content(files[0]);
}

TEST_F(LogWriterTest, LevelZeroIsPickedUpWithinAMinute) {
  auto writer = MakeWriter();
  WriteIni(L"LEVEL", L"0");
  writer->Log(1, L"before");
  clock.Advance(60000);
  writer->Log(1, L"after");
  const std::string content = Content(FilesIn(LogFolder()).at(0));
  EXPECT_EQ(content.find("before"), std::string::npos);
  EXPECT_NE(content.find("after"), std::string::npos);
}

TEST_F(LogWriterTest, RollsOnlyWhenLargerThanOneMebibyte) {
  auto writer = MakeWriter();
  writer->SetLogName(L"first");
  writer->Log(2, L"opening line");
  const auto first = FilesIn(LogFolder()).at(0);
  std::filesystem::resize_file(first, 1048576);
  writer->SetLogName(L"second");
  writer->Log(2, L"fits");
  EXPECT_EQ(FilesIn(LogFolder()).size(), 1u);
  writer->Log(2, L"rolls");
  const auto files = FilesIn(LogFolder());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(Content(first).find("fits"), std::string::npos);
  EXPECT_EQ(files[1].filename().string().rfind("second----", 0), 0u);
  EXPECT_NE(Content(files[1]).find("rolls"), std::string::npos);
}

TEST_F(LogWriterTest, FallsBackToDataFolderWhenProgramFolderCannotHoldLogs) {
  std::ofstream(program.Native() / "Log") << "a file where the folder should be";
  auto writer = MakeWriter();
  writer->Log(2, L"kept");
  const auto files = FilesIn(data.Native() / "Log" / "app");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(Content(files[0]).find("kept"), std::string::npos);
}

TEST_F(LogWriterTest, LongMessageIsCutAndTerminated) {
  auto writer = MakeWriter();
  const std::wstring longText(20000, L'x');
  writer->LogText(2, longText.c_str());
  const std::string content = Content(FilesIn(LogFolder()).at(0));
  EXPECT_LE(content.size(), static_cast<size_t>(CLogWriter::kBufferSize));
  EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
}

TEST_F(LogWriterTest, HexLineHasTextTwoBlanksAndDigits) {
  auto writer = MakeWriter();
  const uint8_t bytes[] = {0x01, 0xAB, 0xFF};
  writer->LogHex(2, bytes, 3, L"frame %d", 9);
  EXPECT_NE(Content(FilesIn(LogFolder()).at(0)).find("frame 9  01ABFF\r\n"), std::string::npos);
}

TEST(HexToText, CutsToCapacity) {
  const uint8_t bytes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  wchar_t out[10];
  std::fill(std::begin(out), std::end(out), L'#');
  HexToText(out, 10, bytes, 8);
  EXPECT_STREQ(out, L"00010203");
  HexToText(out, -1, bytes, 8);
  EXPECT_STREQ(out, L"00010203");
}

class PruneTest : public ::testing::Test {
 protected:
  void MakeFile(const char* name, uintmax_t size, int minutesAgo) {
    const auto path = folder.Native() / name;
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  }
  bool Exists(const char* name) { return std::filesystem::exists(folder.Native() / name); }
  TestFolder folder;
};

TEST_F(PruneTest, FolderAtExactlyTheBudgetLosesItsOldestFile) {
  MakeFile("newest.log", 512 * 1024, 1);
  MakeFile("oldest.log", 256 * 1024, 3 * 24 * 60);
  MakeFile("middle.log", 256 * 1024, 60);
  PruneFolderToSize(folder.Windows().c_str(), 1);
  EXPECT_FALSE(Exists("oldest.log"));
  EXPECT_TRUE(Exists("middle.log"));
  EXPECT_TRUE(Exists("newest.log"));
}

TEST_F(PruneTest, FolderBelowBudgetIsLeftAlone) {
  MakeFile("a.log", 1000, 5);
  std::vector<FolderFileEntry> entries;
  int64_t total = 0;
  ListFolderFiles(folder.Windows().c_str(), entries, total);
  EXPECT_EQ(total, 1000);
  PruneFolderToSize(folder.Windows().c_str(), 1);
  EXPECT_TRUE(Exists("a.log"));
}

TEST(TickElapsed, FalseForAFutureStart) {
  qt::ManualClock clock;
  const uint64_t now = xGetTickCount64();
  EXPECT_FALSE(xTickElapsed(now + 5, 0));
  EXPECT_TRUE(xTickElapsed(now, 0));
  clock.Advance(100);
  EXPECT_TRUE(xTickElapsed(now, 100));
  EXPECT_FALSE(xTickElapsed(now, 101));
}

}  // namespace
