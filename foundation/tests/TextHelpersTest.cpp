#include "TextHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "qw/Paths.h"

TEST(TextHelpersTest, PercentCoding) {
  EXPECT_STREQ(PercentEncode("a b/9Z").GetString(), "a%20b%2F9Z");
  EXPECT_STREQ(PercentEncode("\xC3\xA9").GetString(), "%C3%A9");
  EXPECT_STREQ(PercentDecode("%41%2f+").GetString(), "A/+");
  EXPECT_EQ(PercentDecode("ab%").GetLength(), 3);
  EXPECT_STREQ(PercentDecode("ab%4").GetString(), "ab\x04");
  EXPECT_STREQ(PercentDecode("%4x").GetString(), "\x04");
  EXPECT_STREQ(PercentDecode("%4Gab").GetString(), "\x04" "ab");
}

TEST(TextHelpersTest, SplitAndNumberLists) {
  std::vector<CString> pieces;
  SplitCString(L"a,,b,", L',', pieces);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1], L"");
  EXPECT_EQ(pieces[2], L"b");
  pieces.clear();
  SplitCString(L"abc", L',', pieces);
  ASSERT_EQ(pieces.size(), 1u);

  int numbers[2] = {0, 0};
  EXPECT_EQ(ParseNumberList(L"12-34", L"-", numbers, 2), 2);
  EXPECT_EQ(numbers[0], 12);
  EXPECT_EQ(numbers[1], 34);
  int guard[3] = {0, 0, 99};
  EXPECT_EQ(ParseNumberList(L"1-2-3-4-5", L"-", guard, 2), 2);
  EXPECT_EQ(guard[2], 99);
}

TEST(TextHelpersTest, FileNamesAndPathComponents) {
  EXPECT_EQ(GetSafeFileName(L"D:\\rec\\ch1:01.mp4"), L"ch1-01.mp4");
  EXPECT_EQ(GetSafeFileName(L"a/b"), L"b");
  struct Case {
    const wchar_t* name;
    const wchar_t* safe;
  } cases[] = {
      {L"Bus 12", L"Bus 12"}, {L"..", L"_"}, {L".", L"_"}, {L"", L"_"},
      {L"..\\..\\Windows", L".._.._Windows"}, {L"a/b:c*?\"<>|", L"a_b_c______"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSafePathComponent(c.name), c.safe) << c.name;
}

TEST(TextHelpersTest, FileLengthAndFolders) {
  const std::string native = ::testing::TempDir() + "found2_len.bin";
  std::ofstream(native, std::ios::binary) << "12345";
  unsigned length = 99;
  EXPECT_EQ(GetFileLength(qw::Utf8ToWide(native).c_str(), length), 1);
  EXPECT_EQ(length, 5u);
  std::remove(native.c_str());
  EXPECT_EQ(GetFileLength(qw::Utf8ToWide(native).c_str(), length), 0);
  EXPECT_EQ(length, 0u);

  const std::string folder = ::testing::TempDir() + "found2_folder";
  rmdir(folder.c_str());
  EXPECT_EQ(CreateFolderIfMissing(qw::Utf8ToWide(folder).c_str()), 1);
  EXPECT_EQ(CreateFolderIfMissing(qw::Utf8ToWide(folder).c_str()), 1);
  EXPECT_EQ(CreateFolderIfMissing(qw::Utf8ToWide(folder + "/x/y").c_str()), 0);
  rmdir(folder.c_str());
}

TEST(TextHelpersTest, CodePageTexts) {
  EXPECT_EQ(Utf8ToCString("\xE4\xB8\xAD"), L"\x4E2D");
  EXPECT_STREQ(CStringToUtf8(L"\x4E2D").GetString(), "\xE4\xB8\xAD");
  EXPECT_STREQ(CStringWToA(L"\x4E2D").GetString(), "\xD6\xD0");
  EXPECT_EQ(AnsiToCString(nullptr), L"");
}
