#include <gtest/gtest.h>

#include "xDateTime.h"

namespace {

SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
  SYSTEMTIME time = {};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  time.wMilliseconds = static_cast<WORD>(ms);
  return time;
}

TEST(xDateTime, YearsBefore1899BecomeTheEmptyDate) {
  xDateTime value(1800, 5, 6, 7, 8, 9);
  EXPECT_EQ(value.GetYear(), 1899);
  EXPECT_EQ(value.GetMonth(), 12);
  EXPECT_EQ(value.GetDay(), 30);
  EXPECT_EQ(value.GetHour(), 7);
  EXPECT_EQ(value.GetSecond(), 9);
  EXPECT_EQ(value.GetDayOfWeek(), 6);  // 1899-12-30 was a Saturday
}

TEST(xDateTime, DayOfWeek) {
  EXPECT_EQ(xDateTime(2022, 3, 3, 0, 0, 0).GetDayOfWeek(), 4);
  EXPECT_EQ(xDateTime(2024, 1, 1, 0, 0, 0).GetDayOfWeek(), 1);
  EXPECT_EQ(xDateTime(2000, 2, 29, 0, 0, 0).GetDayOfWeek(), 2);
}

struct PatternCase {
  const wchar_t* pattern;
  const wchar_t* expected;
};

class xFormatDateTimeTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(xFormatDateTimeTest, ReplacesTokens) {
  EXPECT_EQ(xFormatDateTime(GetParam().pattern, Time(2022, 3, 3, 5, 53, 16, 42)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, xFormatDateTimeTest,
    ::testing::Values(PatternCase{L"yyyy-mm-dd hh:mm:ss", L"2022-03-03 05:53:16"},
                      PatternCase{L"yyyy-mm-dd hh:mi:ss", L"2022-03-03 05:53:16"},
                      PatternCase{L"mm/dd", L"03/03"}, PatternCase{L"hh:mm:ss ms", L"05:53:16 042"},
                      PatternCase{L"yyyy-mm-dd_hh_mi_ss", L"2022-03-03_05_53_16"}));

TEST(xDateTime, ToString) { EXPECT_EQ(xDateTime(2022, 3, 3, 5, 53, 16).ToString(), L"2022-03-03 05:53:16"); }

TEST(CompareSystemTime, WholeSecondResolution) {
  EXPECT_EQ(CompareSystemTime(Time(2022, 1, 1, 0, 0, 0, 500), Time(2022, 1, 1, 0, 0, 0, 0)), 0);
  EXPECT_EQ(CompareSystemTime(Time(2022, 1, 1, 0, 0, 1), Time(2022, 1, 1, 0, 0, 0)), 1);
  EXPECT_EQ(CompareSystemTime(Time(2022, 1, 1, 0, 0, 0), Time(2022, 1, 1, 0, 0, 1)), -1);
}

TEST(CompareSystemTime, OrdersDatesFarApart) {
  // 80 years: more seconds than 32 bits hold.
  EXPECT_EQ(CompareSystemTime(Time(2030, 1, 1, 0, 0, 0), Time(1950, 1, 1, 0, 0, 0)), 1);
  EXPECT_EQ(CompareSystemTime(Time(1950, 1, 1, 0, 0, 0), Time(2030, 1, 1, 0, 0, 0)), -1);
  EXPECT_EQ(SystemTimeDiffSeconds(Time(2022, 1, 2, 0, 0, 0), Time(2022, 1, 1, 0, 0, 0)), 86400);
}

}  // namespace
