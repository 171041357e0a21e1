/*
 * Checks the code-page conversions and wide-string helpers for the results, error codes and buffer
 * rules of Windows. Two tables drive the conversions, one for each direction: a row is run as a
 * test of its own, which converts one input of explicit length and compares the text or, for a row
 * without expected text, the error. The single tests cover what a row cannot express, such as
 * terminators, short buffers, default characters and a thread's end. Where an error code is
 * compared, the last error is cleared first, so that the code must come from the call under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qt/LeakCheck.h"
#include "qw/Platform.h"
#include "windows.h"

namespace {

// The same five characters in two forms, two bytes each in GBK and one wide unit each, so either
// string is the expected result of converting the other.
const std::string kGbkCameraBlocked = "\xC9\xE3\xCF\xF1\xCD\xB7\xD5\xDA\xB5\xB2";
const std::wstring kCameraBlocked = L"摄像头遮挡";

struct MultiByteCase {
  const char* name;
  UINT codePage;
  DWORD flags;
  std::string input;
  std::wstring expected;  // empty: the call fails with `error`
  DWORD error;
};

class MultiByteToWide : public testing::TestWithParam<MultiByteCase> {};

TEST_P(MultiByteToWide, ConvertsAsWindows) {
  const MultiByteCase& c = GetParam();
  wchar_t buffer[64] = {};
  SetLastError(0);
  // The length is given without a terminator, so `written` counts none either and is exactly the
  // length of the text to compare.
  const int written = MultiByteToWideChar(c.codePage, c.flags, c.input.data(), static_cast<int>(c.input.size()),
                                          buffer, 64);
  if (c.expected.empty()) {
    EXPECT_EQ(0, written);
    EXPECT_EQ(c.error, GetLastError());
  } else {
    EXPECT_EQ(c.expected, std::wstring(buffer, static_cast<size_t>(written)));
  }
}

// The UTF-8 rows fix how many U+FFFD a bad sequence gives. The cut-off but valid start E6 91 gives
// one; C0 AF gives two and ED A0 80 three, one for each byte. "a\xFF" "b" is written as two
// literals because the hex escape would otherwise take in the b.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultiByteToWide,
    testing::Values(
        MultiByteCase{"Gbk", 936, 0, kGbkCameraBlocked, kCameraBlocked, 0},
        MultiByteCase{"AnsiIsGbk", CP_ACP, 0, kGbkCameraBlocked, kCameraBlocked, 0},
        MultiByteCase{"ThreadAnsi", CP_THREAD_ACP, 0, kGbkCameraBlocked, kCameraBlocked, 0},
        MultiByteCase{"Big5", 950, 0, "\xA4\xA4", L"中", 0},
        MultiByteCase{"Latin1", 1252, 0, "caf\xE9 \x80", L"café €", 0},
        MultiByteCase{"Ascii", 20127, 0, "plain", L"plain", 0},
        MultiByteCase{"Utf8", CP_UTF8, 0, "\xE6\x91\x84 \xF0\x9F\x98\x80", L"摄 \U0001F600", 0},
        MultiByteCase{"Utf8BadByteReplaced", CP_UTF8, 0, "a\xFF" "b", L"a\uFFFDb", 0},
        MultiByteCase{"Utf8TruncatedReplacedOnce", CP_UTF8, 0, "a\xE6\x91", L"a\uFFFD", 0},
        MultiByteCase{"Utf8OverlongReplaced", CP_UTF8, 0, "\xC0\xAF", L"\uFFFD\uFFFD", 0},
        MultiByteCase{"Utf8SurrogateReplaced", CP_UTF8, 0, "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", 0},
        MultiByteCase{"Utf8StrictFails", CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", L"", ERROR_NO_UNICODE_TRANSLATION},
        MultiByteCase{"GbkLoneLeadReplaced", 936, 0, "a\xC9", L"a?", 0},
        MultiByteCase{"GbkStrictFails", 936, MB_ERR_INVALID_CHARS, "a\xC9", L"", ERROR_NO_UNICODE_TRANSLATION},
        MultiByteCase{"Utf8RefusesPrecomposed", CP_UTF8, MB_PRECOMPOSED, "a", L"", ERROR_INVALID_FLAGS},
        MultiByteCase{"UnknownCodePage", 12345, 0, "a", L"", ERROR_INVALID_PARAMETER}),
    [](const testing::TestParamInfo<MultiByteCase>& info) { return info.param.name; });

struct WideCase {
  const char* name;
  UINT codePage;
  DWORD flags;
  std::wstring input;
  std::string expected;  // empty: the call fails with `error`
  DWORD error;
};

class WideToMultiByte : public testing::TestWithParam<WideCase> {};

TEST_P(WideToMultiByte, ConvertsAsWindows) {
  const WideCase& c = GetParam();
  char buffer[64] = {};
  SetLastError(0);
  const int written = WideCharToMultiByte(c.codePage, c.flags, c.input.data(), static_cast<int>(c.input.size()),
                                          buffer, 64, nullptr, nullptr);
  if (c.expected.empty()) {
    EXPECT_EQ(0, written);
    EXPECT_EQ(c.error, GetLastError());
  } else {
    EXPECT_EQ(c.expected, std::string(buffer, static_cast<size_t>(written)));
  }
}

// The surrogate pair row spells out both halves, since a compiler with a 32-bit wchar_t stores
// \U0001F600 as a single unit. Either form has to give the same four bytes. A character missing
// from the code page becomes one question mark, and the strict flag is refused outside UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideToMultiByte,
    testing::Values(
        WideCase{"Gbk", 936, 0, kCameraBlocked, kGbkCameraBlocked, 0},
        WideCase{"AnsiIsGbk", CP_ACP, 0, kCameraBlocked, kGbkCameraBlocked, 0},
        WideCase{"GbkLacksCharacter", 936, 0, L"a\U0001F600b", "a?b", 0},
        WideCase{"AsciiLacksCharacter", 20127, 0, L"é", "?", 0},
        WideCase{"Utf8AboveBmp", CP_UTF8, 0, L"\U0001F600", "\xF0\x9F\x98\x80", 0},
        WideCase{"Utf8JoinsSurrogatePair", CP_UTF8, 0, L"\xD83D\xDE00", "\xF0\x9F\x98\x80", 0},
        WideCase{"Utf8LoneSurrogateReplaced", CP_UTF8, 0, L"\xD800", "\xEF\xBF\xBD", 0},
        WideCase{"Utf8StrictFails", CP_UTF8, WC_ERR_INVALID_CHARS, L"\xD800", "", ERROR_NO_UNICODE_TRANSLATION},
        WideCase{"GbkRefusesStrictFlag", 936, WC_ERR_INVALID_CHARS, L"a", "", ERROR_INVALID_FLAGS}),
    [](const testing::TestParamInfo<WideCase>& info) { return info.param.name; });

// A thread's log that writes its closing line as the thread ends, after the
// thread's cached converter is gone.
struct ClosingLine {
  // Points at a local of the test, which joins the thread before it reads the value.
  int* converted;
  ~ClosingLine() {
    char narrow[16];
    *converted = WideCharToMultiByte(936, 0, L"bye", -1, narrow, sizeof(narrow), nullptr, nullptr);
  }
};

TEST(CodePage, AConversionAsItsThreadEndsWorksAndKeepsNothing) {
  int converted = 0;
  std::thread([&converted] {
    // Thread-local objects are destroyed in reverse order of construction. This one is made before
    // the first conversion, so whatever that conversion caches for the thread is gone by the time
    // the destructor converts again.
    thread_local ClosingLine closing{&converted};
    char narrow[16];
    EXPECT_EQ(3, WideCharToMultiByte(936, 0, L"hi", -1, narrow, sizeof(narrow), nullptr, nullptr));
  }).join();
  // Three letters and the terminator, written by the destructor.
  EXPECT_EQ(converted, 4);
  // Checked only after the join, when the thread's own objects are gone.
  EXPECT_TRUE(qt::NothingLeaked());
}

// A null buffer of size 0 asks only for the size. Five characters and a terminator make 6 wide
// units, and ten GBK bytes and a terminator make 11.
TEST(CodePage, MinusOneLengthCountsTheTerminator) {
  EXPECT_EQ(6, MultiByteToWideChar(936, 0, kGbkCameraBlocked.c_str(), -1, nullptr, 0));
  EXPECT_EQ(11, WideCharToMultiByte(936, 0, kCameraBlocked.c_str(), -1, nullptr, 0, nullptr, nullptr));
  wchar_t wide[6];
  ASSERT_EQ(6, MultiByteToWideChar(936, 0, kGbkCameraBlocked.c_str(), -1, wide, 6));
  EXPECT_EQ(kCameraBlocked, wide);
}

// Both buffers are too short for the whole text: 3 units against 6, and 4 bytes against 5 * 3 + 1
// = 16 in UTF-8.
TEST(CodePage, BufferTooSmallGivesZeroAndInsufficientBuffer) {
  wchar_t wide[3];
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(936, 0, kGbkCameraBlocked.c_str(), -1, wide, 3));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  char narrow[4];
  SetLastError(0);
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, kCameraBlocked.c_str(), -1, narrow, 4, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

TEST(CodePage, BadArgumentsAreRefused) {
  wchar_t wide[4];
  SetLastError(0);
  // A length of 0 is an error, not an empty text.
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 4));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, wide, 4));
  char narrow[4];
  const char defaultChar = '#';
  BOOL used = FALSE;
  SetLastError(0);
  // UTF-8 can express every character, so the call takes neither a default character nor a place
  // to report its use.
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, L"a", -1, narrow, 4, &defaultChar, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, L"a", -1, narrow, 4, nullptr, &used));
}

TEST(CodePage, DefaultCharacterIsUsedAndReported) {
  char narrow[8] = {};
  const char defaultChar = '#';
  BOOL used = FALSE;
  // The emoji is not in code page 936 and counts as one character: a, #, b and the terminator make
  // 4.
  ASSERT_EQ(4, WideCharToMultiByte(936, 0, L"a\U0001F600b", -1, narrow, 8, &defaultChar, &used));
  EXPECT_STREQ("a#b", narrow);
  EXPECT_TRUE(used);
  // `used` is still TRUE from the call before, so this also shows that a clean conversion sets it
  // back.
  ASSERT_EQ(3, WideCharToMultiByte(936, 0, L"ab", -1, narrow, 8, &defaultChar, &used));
  EXPECT_FALSE(used);
}

TEST(CodePage, DefaultCharacterIsOneCharacterOfTheCodePage) {
  const struct {
    const char* name;
    // Room for a two-byte character and its terminator.
    const char defaultChar[3];
    const char* expected;
  } cases[] = {
      {"SingleByteFollowedByOthers", "#x", "a#b"},
      {"LeadByteAndTrailByte", "\xA1\xF6", "a\xA1\xF6" "b"},
      {"LeadByteCutShort", "\xA1", "a\xA1" "b"},
  };
  for (const auto& c : cases) {
    char narrow[8] = {};
    WideCharToMultiByte(936, 0, L"a\U0001F600b", -1, narrow, 8, c.defaultChar, nullptr);
    EXPECT_STREQ(c.expected, narrow) << c.name;
  }
}

TEST(CodePage, LeadBytesAndInfo) {
  // The four GBK checks sit on both sides of each end of the lead-byte range, 0x81 to 0xFE.
  EXPECT_TRUE(IsDBCSLeadByteEx(936, 0x81));
  EXPECT_TRUE(IsDBCSLeadByteEx(936, 0xFE));
  EXPECT_FALSE(IsDBCSLeadByteEx(936, 0x80));
  EXPECT_FALSE(IsDBCSLeadByteEx(936, 0xFF));
  EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0xC9));
  EXPECT_EQ(IsDBCSLeadByte(0xC9), IsDBCSLeadByteEx(CP_ACP, 0xC9));
  CPINFO info;
  ASSERT_TRUE(GetCPInfo(936, &info));
  EXPECT_EQ(2u, info.MaxCharSize);
  EXPECT_EQ('?', info.DefaultChar[0]);
  ASSERT_TRUE(GetCPInfo(CP_UTF8, &info));
  EXPECT_EQ(4u, info.MaxCharSize);
  EXPECT_EQ(qw::AnsiCodePage(), GetACP());
  EXPECT_EQ(GetACP(), GetOEMCP());
}

TEST(StringHelpers, LengthsCopiesAndComparisons) {
  EXPECT_EQ(0, lstrlenW(nullptr));
  EXPECT_EQ(3, lstrlenA("abc"));
  wchar_t buffer[8];
  // The count includes the terminator, so 4 copies three letters and leaves room in the buffer for
  // the Z appended next.
  lstrcpynW(buffer, L"abcdef", 4);
  EXPECT_STREQ(L"abc", buffer);
  lstrcatW(buffer, L"Z");
  EXPECT_STREQ(L"abcZ", buffer);
  EXPECT_LT(lstrcmpW(L"abc", L"abd"), 0);
  EXPECT_GT(lstrcmpW(L"abcd", L"abc"), 0);
  EXPECT_EQ(0, lstrcmpiW(L"ÉCOLE", L"école"));
  // Either side may give a length or -1 for terminated text, and the two may be mixed.
  EXPECT_EQ(CSTR_EQUAL, CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, L"Abc", -1, L"aBC", 3));
  EXPECT_EQ(CSTR_LESS_THAN, CompareStringW(LOCALE_USER_DEFAULT, 0, L"ab", -1, L"abc", -1));
}

TEST(StringHelpers, CaseMappingInPlaceAndSingleCharacter) {
  wchar_t text[] = L"straße é";
  CharUpperW(text);
  // The ß stays as it is: the mapping replaces one unit by one unit, since text changed in place
  // cannot grow into "SS".
  EXPECT_STREQ(L"STRAßE É", text);
  // A character passed in place of a pointer is converted by itself and comes back in the same
  // form; nothing is read from that address.
  const auto single = reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(L'Q'))));
  EXPECT_EQ(static_cast<uintptr_t>(L'q'), single);
  const wchar_t* end = L"a";
  EXPECT_EQ(end + 1, CharNextW(end));
  // At the terminator the pointer stays put, so a loop over the text cannot run past its end.
  EXPECT_EQ(end + 1, CharNextW(end + 1));
}

}  // namespace
