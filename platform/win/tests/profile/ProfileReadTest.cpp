/*
 * Checks what the profile functions return for values, numbers, lists of names and whole sections,
 * together with the character counts and the exact buffer contents. Single values run from a table
 * through one parameterized test, while the list tests share one prepared file. Each test writes
 * its file with WriteBytes or leaves it absent, then reads it through the API. The later tests
 * cover how a file name is resolved.
 */
#include <windows.h>

#include "ProfileFixture.h"

namespace {

struct ReadCase {
  const char* name;
  const char* content;
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* defaultText;
  const wchar_t* expected;
};

// A value loses its outer blanks first and then at most one pair of matching quotes: ""x"" becomes
// "x", while "x' and a lone quote stay as they are. Blanks inside the quotes survive. A key that
// is present but empty counts as found, so its result is empty and not the default.
const ReadCase kReadCases[] = {
    {"blanks_trimmed", "[S]\r\nk =  v w \t\r\n", L"S", L"k", L"", L"v w"},
    {"double_quotes_removed", "[S]\r\nk=\" a b \"\r\n", L"S", L"k", L"", L" a b "},
    {"single_quotes_removed", "[S]\r\nk='x'\r\n", L"S", L"k", L"", L"x"},
    {"one_pair_only", "[S]\r\nk=\"\"x\"\"\r\n", L"S", L"k", L"", L"\"x\""},
    {"unmatched_quotes_kept", "[S]\r\nk=\"x'\r\n", L"S", L"k", L"", L"\"x'"},
    {"lone_quote_kept", "[S]\r\nk=\"\r\n", L"S", L"k", L"", L"\""},
    {"first_match_wins", "[S]\r\nk=1\r\nK=2\r\n", L"S", L"k", L"", L"1"},
    {"case_insensitive", "[Section]\r\nMyKey=v\r\n", L"sECTION", L"mykey", L"", L"v"},
    {"section_with_equals", "[a=b]\r\nk=v\r\n", L"a=b", L"k", L"", L"v"},
    {"lf_only_file", "[S]\nk=v\n", L"S", L"k", L"", L"v"},
    {"no_final_newline", "[S]\r\nk=v", L"S", L"k", L"", L"v"},
    {"comment_is_no_key", "[S]\r\n;k=x\r\n", L"S", L"k", L"d", L"d"},
    {"key_of_other_section", "[A]\r\nk=x\r\n[S]\r\n", L"S", L"k", L"d", L"d"},
    {"absent_key_default_trimmed", "[S]\r\n", L"S", L"k", L"def  ", L"def"},
    {"null_default_is_empty", "[S]\r\n", L"S", L"k", nullptr, L""},
    {"empty_value_not_default", "[S]\r\nk=\r\n", L"S", L"k", L"d", L""},
};

class ProfileReadTest : public ProfileFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, ReadsValueAsWindowsDoes) {
  const ReadCase& c = GetParam();
  WriteBytes("t.ini", c.content);
  wchar_t buffer[64] = {};
  const DWORD n = GetPrivateProfileStringW(c.section, c.key, c.defaultText, buffer, 64, PathOf("t.ini").c_str());
  EXPECT_EQ(std::wstring(buffer), c.expected);
  // The count leaves out the terminating NUL, so "v w" gives 3.
  EXPECT_EQ(n, std::wcslen(c.expected));
}

// The case name becomes part of the test name, so names must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFixture, MissingFileGivesDefault) {
  wchar_t buffer[16];
  EXPECT_EQ(GetPrivateProfileStringW(L"S", L"k", L"dflt", buffer, 16, PathOf("none.ini").c_str()), 4u);
  EXPECT_STREQ(buffer, L"dflt");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProfileFixture, ValueIsCutToSizeMinusOne) {
  WriteBytes("lang.ini", "[STRING]\r\n1=" + std::string(300, 'x') + "\r\n");
  wchar_t buffer[260];
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  // A size of 259 leaves room for 258 characters and the NUL at index 258. Index 259 lies past the
  // stated size and must keep its '#'.
  EXPECT_EQ(GetPrivateProfileStringW(L"STRING", L"1", L"", buffer, 259, PathOf("lang.ini").c_str()), 258u);
  EXPECT_EQ(std::wstring(buffer), std::wstring(258, L'x'));
  EXPECT_EQ(buffer[259], L'#');
}

struct IntCase {
  const char* value;  // null: key absent
  INT defaultValue;
  UINT expected;
};

TEST_F(ProfileFixture, IntParsesLeadingDecimalNumber) {
  // Parsing stops at the first character that is no digit, so "0x10" gives 0. Text without a
  // leading number also gives 0, and the default serves just an absent or empty value. Negative
  // numbers come back as their unsigned equivalent, and quotes are removed before parsing.
  const IntCase cases[] = {
      {"12abc", 5, 12},  {"-3", 5, static_cast<UINT>(-3)}, {"+7", 5, 7},  {"0x10", 5, 0}, {"abc", 5, 0},
      {"", 5, 5},        {nullptr, -1, static_cast<UINT>(-1)}, {"\"42\"", 5, 42}, {"1500", 0, 1500},
  };
  for (const IntCase& c : cases) {
    WriteBytes("i.ini", c.value ? std::string("[S]\r\nk=") + c.value + "\r\n" : "[S]\r\n");
    EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", c.defaultValue, PathOf("i.ini").c_str()), c.expected)
        << (c.value ? c.value : "(absent)");
  }
}

std::vector<std::wstring> SplitList(const wchar_t* buffer, DWORD length) {
  std::vector<std::wstring> items;
  // The length counts the NUL after each name but not the extra one that ends the list. For One,
  // Two and a=b the items start at 0, 4 and 8, and the loop ends at 12. A length of 0 gives an
  // empty list.
  for (const wchar_t* item = buffer; item < buffer + length; item += std::wcslen(item) + 1) items.emplace_back(item);
  return items;
}

class ProfileListTest : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    WriteBytes("l.ini", "; head\r\n[One]\r\na=1\r\n;c=2\r\nB = \"2\" \r\n\r\n[Two]\r\n[a=b]\r\nx=y\r\n");
    path_ = PathOf("l.ini");
  }
  std::wstring path_;
};

TEST_F(ProfileListTest, ListsSectionNames) {
  wchar_t buffer[64];
  const DWORD n = GetPrivateProfileSectionNamesW(buffer, 64, path_.c_str());
  EXPECT_EQ(SplitList(buffer, n), (std::vector<std::wstring>{L"One", L"Two", L"a=b"}));
  EXPECT_EQ(n, 12u);
  EXPECT_EQ(buffer[n], L'\0');
  // A null section asks for the section names too, so the count is the same: three names of three
  // characters, each with its NUL, make 12.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 64, path_.c_str()), 12u);
}

TEST_F(ProfileListTest, ListsKeysOfSection) {
  wchar_t buffer[64];
  const DWORD n = GetPrivateProfileStringW(L"one", nullptr, L"unused", buffer, 64, path_.c_str());
  EXPECT_EQ(SplitList(buffer, n), (std::vector<std::wstring>{L"a", L"B"}));
  // An absent section gives an empty list of two NULs, not the default text.
  EXPECT_EQ(GetPrivateProfileStringW(L"absent", nullptr, L"unused", buffer, 64, path_.c_str()), 0u);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(buffer[1], L'\0');
}

TEST_F(ProfileListTest, ListsSectionLinesUnquoted) {
  wchar_t buffer[64];
  const DWORD n = GetPrivateProfileSectionW(L"ONE", buffer, 64, path_.c_str());
  // The comment line is left out and the blanks around the equals sign and at the line's end are
  // gone, but the quotes stay, unlike in a read of the single value.
  EXPECT_EQ(SplitList(buffer, n), (std::vector<std::wstring>{L"a=1", L"B=\"2\""}));
}

TEST_F(ProfileListTest, CutListEndsInTwoNulsAndGivesSizeMinusTwo) {
  wchar_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  // Seven characters hold "One", its NUL, a cut "T" and the two closing NULs. The result is 7 - 2
  // = 5, and index 7 stays untouched.
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 7, path_.c_str()), 5u);
  EXPECT_EQ(std::wstring(buffer, 7), std::wstring(L"One\0T\0\0", 7));
  EXPECT_EQ(buffer[7], L'#');
  EXPECT_EQ(GetPrivateProfileSectionW(L"One", buffer, 4, path_.c_str()), 2u);
  EXPECT_EQ(std::wstring(buffer, 4), std::wstring(L"a=\0\0", 4));
}

TEST_F(ProfileFixture, NameWithoutFolderLiesInProgramFolder) {
  // The process id keeps test programs that run side by side from sharing a file in the program
  // folder.
  const std::string name = "qw-profile-test-" + std::to_string(::getpid()) + ".ini";
  const std::wstring wideName = qw::Utf8ToWide(name);
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"v", wideName.c_str()));
  const std::string native = qw::ProgramFolder() + "/" + name;
  EXPECT_TRUE(std::filesystem::exists(native));
  wchar_t buffer[8];
  GetPrivateProfileStringW(L"S", L"k", L"", buffer, 8, wideName.c_str());
  EXPECT_STREQ(buffer, L"v");
  // This file lies outside the scratch folder, so TearDown would leave it behind.
  std::filesystem::remove(native);
}

TEST_F(ProfileFixture, BackslashPathsAndCaseInsensitiveNames) {
  WriteBytes("Config.INI", "[S]\r\nk=v\r\n");
  // The file on disk is Config.INI, so on a case-sensitive file system the name must be matched
  // without regard to case.
  std::wstring path = PathOf("config.ini");
  std::replace(path.begin(), path.end(), L'/', L'\\');
  wchar_t buffer[8];
  GetPrivateProfileStringW(L"S", L"k", L"", buffer, 8, path.c_str());
  EXPECT_STREQ(buffer, L"v");
}

}  // namespace
