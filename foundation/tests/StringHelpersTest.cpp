#include "StringHelpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qw/Paths.h"

TEST(StringHelpersTest, IntegerTextsWithDefault) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"", 7}, {" 42", 42}, {"x", 7}, {"99999999999999999999", 7}, {"4294967297", 7}, {"12abc", 12},
      {"-2147483648", -2147483648}, {"2147483648", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xStrToInt64(c.text, 7), c.expected) << c.text;
    EXPECT_EQ(xWStrToInt64(xCharToWString(c.text), 7), c.expected) << c.text;
  }
  EXPECT_DOUBLE_EQ(xStrToDouble("1.5e3", 0), 1500.0);
  EXPECT_DOUBLE_EQ(xStrToDouble("abc", 2.5), 2.5);
}

TEST(StringHelpersTest, SplitKeepsEmptyPiecesAndAppends) {
  std::vector<std::string> pieces{"old"};
  xSplitString(pieces, "a,,b,", ",");
  EXPECT_EQ(pieces, (std::vector<std::string>{"old", "a", "", "b", ""}));
  pieces.clear();
  xSplitString(pieces, "", ",");
  EXPECT_TRUE(pieces.empty());
  xSplitString(pieces, "abc", ",");
  EXPECT_EQ(pieces, (std::vector<std::string>{"abc"}));
  std::vector<std::wstring> wide;
  xSplitWString(wide, L"x--y", L"--");
  EXPECT_EQ(wide, (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(StringHelpersTest, ReplaceAndFormat) {
  std::string text = "aaa";
  EXPECT_EQ(xReplaceAll(text, "a", "aa"), "aaaaaa");
  EXPECT_EQ(text, "aaaaaa");
  const std::wstring long3000(3000, L'w');
  EXPECT_EQ(xFormatW(L"%s", long3000.c_str()), long3000);
  EXPECT_EQ(xFormatA("%d-%s", 5, "x"), "5-x");
  EXPECT_EQ(xFormatW(nullptr), L"");
  EXPECT_EQ(xWStringFind(L"abcabc", L"ca"), 2);
  EXPECT_EQ(xWStringFind(L"abc", L"z"), -1);
}

TEST(StringHelpersTest, HexToBytesStaysInsideCapacity) {
  unsigned char bytes[16] = {};
  EXPECT_EQ(xHexToBytes("0aFF10", bytes, 16), 3);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 0x10);
  EXPECT_EQ(xHexToBytes("0123456789abcdef0123", bytes, 16), 9);

  unsigned char small[3] = {0xEE, 0xEE, 0xEE};
  EXPECT_EQ(xHexToBytes("1122334455", small, 2), 2);
  EXPECT_EQ(small[1], 0x22);
  EXPECT_EQ(small[2], 0xEE);

  EXPECT_EQ(xHexToBytes("12g3x", bytes, 16), 3);
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[1], 0x12);
  EXPECT_EQ(bytes[2], 0x12);
}

TEST(StringHelpersTest, IsUtf8) {
  EXPECT_TRUE(IsUtf8("plain"));
  EXPECT_TRUE(IsUtf8("\xC3\xA9"));
  EXPECT_TRUE(IsUtf8("ab\xC3"));
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_FALSE(IsUtf8("\xC3\x41"));
  EXPECT_FALSE(IsUtf8("\x80"));
  EXPECT_FALSE(IsUtf8("\xFF"));
}

TEST(StringHelpersTest, HexDigitsAndUrlDecode) {
  EXPECT_EQ(HexNibbleValue('g'), 255);
  EXPECT_EQ(HexPairToByte("1g"), 0xFF);
  EXPECT_EQ(HexPairToByte("g1"), 0xF1);
  EXPECT_EQ(UrlDecode("a+b%41"), "a bA");
  EXPECT_EQ(UrlDecode("50%"), "50%");
  EXPECT_EQ(UrlDecode("5%4"), "5%4");
}

TEST(StringHelpersTest, CodePageConversions) {
  // "中" in UTF-8 and in the default ANSI code page (936).
  const char utf8[] = "\xE4\xB8\xAD";
  const char gbk[] = "\xD6\xD0";
  char out[16] = {};
  EXPECT_EQ(Utf8ToAnsi(utf8, out, sizeof(out)), 3);
  EXPECT_STREQ(out, gbk);
  EXPECT_EQ(AnsiToUtf8(gbk, out, sizeof(out)), 4);
  EXPECT_STREQ(out, utf8);
  EXPECT_EQ(AnsiToUtf8(nullptr, out, sizeof(out)), 0);

  wchar_t wide[8] = {};
  EXPECT_EQ(Utf8ToUnicode(utf8, wide, 8), 2);
  EXPECT_EQ(wide[0], L'\x4E2D');

  char* allocated = nullptr;
  EXPECT_EQ(UnicodeToUtf8Alloc(L"\x4E2D", &allocated), 4);
  EXPECT_STREQ(allocated, utf8);
  std::free(allocated);
}

TEST(StringHelpersTest, LongTextsConvertWhole) {
  const std::string text(3000, 'a');
  std::vector<char> out(4000);
  EXPECT_EQ(AnsiToUtf8(text.c_str(), out.data(), static_cast<int>(out.size())), 3001);
  EXPECT_EQ(std::string(out.data()), text);
  EXPECT_EQ(Utf8ToAnsi(text.c_str(), out.data(), static_cast<int>(out.size())), 3001);
}

TEST(StringHelpersTest, FilesReadWholeAndDetectBom) {
  // A drive-letter name reaches the same file as the native name it maps to.
  const std::string driveName = "Q:\\found2_text_" + std::to_string(getpid()) + ".txt";
  for (const std::string& path : {::testing::TempDir() + "found2_text.txt", driveName}) {
    const std::string native = qw::ToNativePath(path);
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    FILE* file = std::fopen(native.c_str(), "wb");
    ASSERT_NE(file, nullptr) << native;
    std::fwrite("\xEF\xBB\xBFhi\0rest", 1, 10, file);
    std::fclose(file);
    EXPECT_TRUE(IsUtf8BomFile(path.c_str())) << path;
    EXPECT_EQ(xReadTextFile(path), "\xEF\xBB\xBFhi") << path;
    std::remove(native.c_str());
  }
  EXPECT_FALSE(IsUtf8BomFile("/nonexistent/found2"));
  EXPECT_EQ(xReadTextFile("/nonexistent/found2"), "");
}

TEST(StringHelpersTest, UrlEncodeAndDecodeAnsi) {
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"Az09", "Az09"},
      {"a b", "a%20b"},
      {"x-_.~/?&=", "x%2D%5F%2E%7E%2F%3F%26%3D"},
      {"\xd6\xd0", "%D6%D0"},  // GBK bytes go out as they are
      {"%", "%25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(c.encoded, UrlEncodeAnsi(c.plain));
    EXPECT_EQ(c.plain, UrlDecodeAnsi(c.encoded));
  }
  // Only a percent sign with two hex digits is decoded; a plus stays a plus.
  EXPECT_EQ("a+b", UrlDecodeAnsi("a+b"));
  EXPECT_EQ("50%", UrlDecodeAnsi("50%"));
  EXPECT_EQ("%4", UrlDecodeAnsi("%4"));
  EXPECT_EQ("%zz", UrlDecodeAnsi("%zz"));
  EXPECT_EQ("J", UrlDecodeAnsi("%4a"));
  EXPECT_EQ("", UrlDecodeAnsi(nullptr));
  EXPECT_EQ("", UrlEncodeAnsi(nullptr));
}
