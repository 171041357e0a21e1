/*
 * Checks the printf-style formatter, in its wide and narrow forms, and the Windows CRT calls for
 * printing, number conversion and strings. Two small variadic helpers hand their arguments to the
 * formatter as a va_list, so the tables can compare whole results. The remaining tests call the
 * CRT names directly and look closely at full buffers: whether the text is cut, emptied or left
 * without a terminator, and what is returned.
 */
#include "qw/Format.h"
#include "qw/Platform.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

std::wstring W(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = qw::FormatWide(format, args);
  va_end(args);
  return text;
}

std::string A(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = qw::FormatNarrow(format, args);
  va_end(args);
  return text;
}

// "中文" in GBK.
const char kGbkChinese[] = "\xD6\xD0\xCE\xC4";

TEST(FormatWide, FollowsWindowsRules) {
  struct Case {
    std::wstring actual;
    std::wstring expected;
  };
  // A typed null pointer, so that the variadic call receives an argument of pointer size.
  const wchar_t* nullText = nullptr;
  // In a wide format %s takes wide text and %S narrow text. Short sizes wrap: 70000 - 65536 = 4464
  // for %hd and 300 - 256 = 44 for %hhd. A null text prints as "(null)", and a precision cuts that
  // too, to "(n". Zero with precision 0 prints nothing. The unknown %q is copied out and takes no
  // argument, so the 1 is still there for %d.
  Case cases[] = {
      {W(L"%s-%d", L"ab", 5), L"ab-5"},
      {W(L"%S|%hs", "narrow", "too"), L"narrow|too"},
      {W(L"%ls|%ws", L"wide", L"also"), L"wide|also"},
      {W(L"%c%C%hc", L'x', 'y', 'z'), L"xyz"},
      {W(L"%I64d %d", INT64_C(-9000000000), 7), L"-9000000000 7"},
      {W(L"%I64u %I64x", UINT64_C(18446744073709551615), UINT64_C(0xABCDEF123)), L"18446744073709551615 abcdef123"},
      {W(L"%I32d %Id %Iu", -5, static_cast<intptr_t>(-6), static_cast<uintptr_t>(6)), L"-5 -6 6"},
      {W(L"%lld %ld %hd %hhd", INT64_C(1) << 40, -1L, 70000, 300), L"1099511627776 -1 4464 44"},
      {W(L"%u %x %X %o %#x %#o", 4294967295u, 255, 255, 8, 255, 8), L"4294967295 ff FF 10 0xff 010"},
      {W(L"%5.2f|%-5d|%05d|%+d|% d", 3.14159, 42, 42, 3, 3), L" 3.14|42   |00042|+3| 3"},
      {W(L"%*d|%-*d|%.*f", 4, 1, 3, 2, 2, 1.0), L"   1|2  |1.00"},
      {W(L"%.3d|%8.3d|%.0d|", 5, -5, 0), L"005|    -005||"},
      {W(L"%e|%E|%g|%G", 12345.678, 0.00012, 0.0001, 1e20), L"1.234568e+04|1.200000E-04|0.0001|1E+20"},
      {W(L"%a", 1.0), L"0x1.0000000000000p+0"},
      {W(L"%.0f|%70.1f", std::ldexp(1.0, 220), -2.5), L"1684996666696914987166688442938726917102321526408785780068975640576|" +
                                          std::wstring(66, L' ') + L"-2.5"},
      {W(L"%p", reinterpret_cast<void*>(0xABCDEF)), L"0000000000ABCDEF"},
      {W(L"100%%"), L"100%"},
      {W(L"[%s][%.2s]", nullText, nullText), L"[(null)][(n]"},
      {W(L"[%6s][%-6s][%.2s]", L"ab", L"ab", L"abcd"), L"[    ab][ab    ][ab]"},
      {W(L"%S", kGbkChinese), L"\u4E2D\u6587"},
      {W(L"%q%d", 1), L"%q1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(FormatWide, PercentNWritesNothing) {
  int written = 12345;
  // %n must still take its pointer from the arguments, or %d would not print the 9.
  EXPECT_EQ(W(L"ab%nc%d", &written, 9), L"abc9");
  EXPECT_EQ(written, 12345);
}

TEST(FormatNarrow, MirrorsTheWideRules) {
  const char* nullText = nullptr;
  // The meanings swap in a narrow format: here %s is narrow and %S is wide. An explicit l or h
  // fixes the width in both.
  EXPECT_EQ(A("%s|%S|%ls|%hs", "n", L"w", L"w2", "n2"), "n|w|w2|n2");
  EXPECT_EQ(A("%c%C%lc", 'a', L'b', L'c'), "abc");
  EXPECT_EQ(A("%I64d-%d %s", INT64_C(1) << 33, 4, nullText), "8589934592-4 (null)");
  EXPECT_EQ(A("%S", L"\u4E2D\u6587"), kGbkChinese);
}

TEST(FormatNumbers, UseTheCLocaleWhateverLcNumericSays) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the text it returned.
  std::string saved = previous ? previous : "C";
  // Both locales write a decimal comma, and the first one installed is used. With neither, the
  // checks below still run and the log says so.
  bool changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  EXPECT_EQ(W(L"%.2f", 1.5), L"1.50");
  EXPECT_EQ(A("%g", 2.25), "2.25");
  EXPECT_DOUBLE_EQ(_wtof(L"2.75"), 2.75);
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!changed) GTEST_LOG_(INFO) << "no comma locale installed; checked in the C locale only";
}

TEST(PrintfFamily, ReportsTruncationAsWindowsDoes) {
  wchar_t buffer[8];
  EXPECT_EQ(_snwprintf(buffer, 8, L"%d", 1234), 4);
  EXPECT_STREQ(buffer, L"1234");
  EXPECT_EQ(_snwprintf(buffer, 4, L"%s", L"abcdef"), -1);
  // Cut text fills all 4 places without a terminator, so it is compared by length and not as a
  // string.
  EXPECT_EQ(std::wstring(buffer, 4), L"abcd");
  // Exactly full counts as success and returns 3, again with no room for a terminator.
  EXPECT_EQ(_snwprintf(buffer, 3, L"abc"), 3);

  // _TRUNCATE keeps what fits with the terminator, 7 characters of 8, and still returns -1 to
  // report the cut.
  EXPECT_EQ(_snwprintf_s(buffer, _TRUNCATE, L"%s", L"abcdefghij"), -1);
  EXPECT_STREQ(buffer, L"abcdefg");
  EXPECT_EQ(_snwprintf_s(buffer, 8, 3, L"%s", L"abcdef"), -1);
  EXPECT_STREQ(buffer, L"abc");
  EXPECT_EQ(_snwprintf_s(buffer, 8, 7, L"%d", 12), 2);

  // Without a truncation argument, text that is too long is a failure that empties the buffer
  // instead of leaving a part in it.
  EXPECT_EQ(swprintf_s(buffer, L"%s", L"too long text"), -1);
  EXPECT_STREQ(buffer, L"");
  EXPECT_EQ(swprintf_s(buffer, L"%d", -12), 3);
  EXPECT_STREQ(buffer, L"-12");

  char narrow[6];
  EXPECT_EQ(sprintf_s(narrow, "%s", "fits"), 4);
  EXPECT_EQ(_snprintf(narrow, 6, "%d", 1234567), -1);
  EXPECT_EQ(_snprintf_s(narrow, _TRUNCATE, "%s", "abcdefgh"), -1);
  EXPECT_STREQ(narrow, "abcde");

  wchar_t large[2000];
  std::wstring longText(1500, L'x');
  // wsprintfW writes at most 1024 characters with the terminator, so 1500 are cut to 1023 although
  // the buffer has room.
  EXPECT_EQ(wsprintfW(large, L"%s", longText.c_str()), 1023);
  EXPECT_EQ(_stprintf(large, _T("%d-%s"), 5, _T("x")), 3);
  EXPECT_STREQ(large, L"5-x");
}

TEST(CrtNumbers, ConvertLikeTheWindowsRuntime) {
  EXPECT_EQ(_wtoi(L"  -42abc"), -42);
  // A value out of range stops at the largest int instead of wrapping.
  EXPECT_EQ(_wtoi(L"99999999999"), INT32_MAX);
  EXPECT_EQ(_ttoi(L"x"), 0);
  EXPECT_EQ(_wtoi64(L"-9000000000"), INT64_C(-9000000000));
  EXPECT_EQ(_atoi64("123456789012"), INT64_C(123456789012));
  wchar_t buffer[70];
  EXPECT_STREQ(_itow(-255, buffer, 10), L"-255");
  // Only base 10 writes a minus sign; other bases show the bit pattern, so -1 becomes eight f
  // digits.
  EXPECT_STREQ(_itow(-1, buffer, 16), L"ffffffff");
  EXPECT_STREQ(_i64tow(INT64_MIN, buffer, 10), L"-9223372036854775808");
  EXPECT_STREQ(_ui64tow(UINT64_MAX, buffer, 16), L"ffffffffffffffff");
  EXPECT_STREQ(_ultow(8, buffer, 2), L"1000");
  char narrow[20];
  EXPECT_STREQ(_itoa(77, narrow, 10), "77");
  wchar_t small[3];
  // 12345 needs 6 places with its terminator; on failure the buffer is left as an empty string.
  EXPECT_NE(_itow_s(12345, small, 10), 0);
  EXPECT_STREQ(small, L"");
}

TEST(CrtStrings, CompareCopyAndSplit) {
  EXPECT_EQ(_wcsicmp(L"Hello", L"hELLO"), 0);
  EXPECT_LT(_wcsicmp(L"abc", L"ABD"), 0);
  EXPECT_EQ(_wcsnicmp(L"ABCx", L"abcy", 3), 0);
  EXPECT_EQ(_stricmp("Log.INI", "log.ini"), 0);
  EXPECT_GT(_strnicmp("b", "A", 1), 0);

  wchar_t buffer[6];
  EXPECT_EQ(wcscpy_s(buffer, L"abc"), 0);
  EXPECT_EQ(wcscat_s(buffer, L"de"), 0);
  EXPECT_STREQ(buffer, L"abcde");
  // "abcde" and its terminator fill all 6 places, so one more letter fails and the earlier text is
  // cleared as well.
  EXPECT_NE(wcscat_s(buffer, L"f"), 0);
  EXPECT_STREQ(buffer, L"");
  EXPECT_EQ(wcsncpy_s(buffer, L"abcdefgh", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(buffer, L"abcde");
  char narrow[4];
  EXPECT_NE(strcpy_s(narrow, "abcd"), 0);
  // The count limits the copy to 2 characters and a terminator is added, so the 4 places are
  // enough here.
  EXPECT_EQ(strncpy_s(narrow, "abcd", 2), 0);
  EXPECT_STREQ(narrow, "ab");

  wchar_t text[] = L"MiXed";
  EXPECT_STREQ(_wcslwr(text), L"mixed");
  EXPECT_STREQ(_wcsupr(text), L"MIXED");

  wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT], path[MAX_PATH];
  _wsplitpath(L"C:\\data\\logs\\run.1.log", drive, dir, fname, ext);
  EXPECT_STREQ(drive, L"C:");
  EXPECT_STREQ(dir, L"\\data\\logs\\");
  // Only the last dot starts the extension, so "run.1" stays whole.
  EXPECT_STREQ(fname, L"run.1");
  EXPECT_STREQ(ext, L".log");
  // The colon after the drive and the dot before the extension are added when the parts lack them.
  _wmakepath(path, L"D", L"\\x", L"y", L"txt");
  EXPECT_STREQ(path, L"D:\\x\\y.txt");
}

}  // namespace
