#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CommonUtility.h"
#include "TestFolder.h"

namespace {

TEST(SplitString, NarrowKeepsEmptyLastPieceWideDropsIt) {
  std::vector<std::string> narrow;
  SplitStringA("a,b,", ',', narrow);
  EXPECT_EQ(narrow, (std::vector<std::string>{"a", "b", ""}));
  std::vector<std::wstring> wide;
  SplitStringW(L"a,b,", L',', wide);
  EXPECT_EQ(wide, (std::vector<std::wstring>{L"a", L"b"}));
}

struct NumberCase {
  const wchar_t* text;
  bool number;
};

class IsNumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(IsNumberTextTest, Answers) { EXPECT_EQ(IsNumberText(GetParam().text), GetParam().number) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(Texts, IsNumberTextTest,
                         ::testing::Values(NumberCase{L"+12", true}, NumberCase{L" -5", true},
                                           NumberCase{L"--", true}, NumberCase{L"1 2", false},
                                           NumberCase{L"12a", false}, NumberCase{L"", false},
                                           NumberCase{nullptr, false}));

TEST(HexPairValue, LowerCaseLettersCountZero) {
  EXPECT_EQ(HexPairValue(L'4', L'f'), 64);
  EXPECT_EQ(HexPairValue(L'4', L'F'), 79);
}

TEST(NewGuidText, ThirtyTwoUpperCaseHexDigits) {
  wchar_t text[33] = {};
  NewGuidText(text);
  ASSERT_EQ(wcslen(text), 32u);
  for (wchar_t c : std::wstring(text)) EXPECT_TRUE(iswdigit(c) || (c >= L'A' && c <= L'F'));
  char small[16];
  EXPECT_FALSE(NewGuidTextA(small, sizeof(small)));
}

TEST(DeleteFolder, LeavesDotFoldersAndSoTheFolderItself) {
  TestFolder root;
  std::filesystem::create_directories(root.Native() / "gone" / "sub");
  std::ofstream(root.Native() / "gone" / "sub" / "f.txt") << "x";
  std::ofstream(root.Native() / "gone" / "g.txt") << "x";
  EXPECT_TRUE(DeleteFolder((root.Windows() + L"gone").c_str()));
  EXPECT_FALSE(std::filesystem::exists(root.Native() / "gone"));

  std::filesystem::create_directories(root.Native() / "kept" / ".hidden");
  EXPECT_FALSE(DeleteFolder((root.Windows() + L"kept").c_str()));
  EXPECT_TRUE(std::filesystem::exists(root.Native() / "kept" / ".hidden"));
}

TEST(CopyFolder, CopiesFilesAndSubFolders) {
  TestFolder root;
  std::filesystem::create_directories(root.Native() / "from" / "sub");
  std::ofstream(root.Native() / "from" / "sub" / "f.txt") << "abc";
  EXPECT_TRUE(CopyFolder((root.Windows() + L"to").c_str(), (root.Windows() + L"from").c_str()));
  EXPECT_EQ(std::filesystem::file_size(root.Native() / "to" / "sub" / "f.txt"), 3u);
  EXPECT_FALSE(CopyFolder((root.Windows() + L"x").c_str(), (root.Windows() + L"missing").c_str()));
}

TEST(CreateOpenMutex, SecondCreationOfTheSameNameGivesNone) {
  HANDLE first = CreateOpenMutex(L"found1-test-mutex");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CreateOpenMutex(L"found1-test-mutex"), nullptr);
  CloseHandle(first);
}

TEST(FileSize, OfSizedFileAndMissingFile) {
  TestFolder root;
  const std::wstring path = root.Windows() + L"sized.bin";
  EXPECT_TRUE(CreateFileOfSize(path.c_str(), 4096));
  EXPECT_EQ(GetFileSize32(path.c_str()), 4096u);
  EXPECT_EQ(GetFileSize32((root.Windows() + L"none").c_str()), 0u);
}

}  // namespace
