#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qt/TestClock.h"
#include "win/kernel.h"

namespace {

// Local time in these tests is China Standard Time: UTC+8, no daylight time.
class ChinaTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("TZ");
    saved_ = previous ? previous : "";
    hadTz_ = previous != nullptr;
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadTz_) {
      ::setenv("TZ", saved_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string saved_;
  bool hadTz_ = false;
};

SYSTEMTIME Make(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  st.wMilliseconds = ms;
  return st;
}

ULONGLONG Value(const FILETIME& ft) { return (ULONGLONG{ft.dwHighDateTime} << 32) | ft.dwLowDateTime; }

TEST(Ticks, GetTickCountWrapsAt32Bits) {
  qt::ManualClock clock;
  const ULONGLONG now = GetTickCount64();
  const ULONGLONG toWrap = 0x100000000ULL - (now & 0xFFFFFFFFULL);
  clock.Advance(toWrap - 1);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
  clock.Advance(6);
  EXPECT_EQ(GetTickCount(), 5u);
  EXPECT_EQ(GetTickCount64(), now + toWrap + 5);
}

TEST(FileTimes, SystemTimeRoundTripsAndKnownValues) {
  struct Case {
    SYSTEMTIME st;
    ULONGLONG fileTime;
    WORD dayOfWeek;
  } cases[] = {
      {Make(1601, 1, 1, 0, 0, 0, 0), 0, 1},
      {Make(1970, 1, 1, 0, 0, 0, 0), 116444736000000000ULL, 4},
      {Make(2000, 2, 29, 23, 59, 59, 999), 125963423999990000ULL, 2},
      {Make(2038, 1, 19, 3, 14, 8, 0), 137919572480000000ULL, 2},
  };
  for (const auto& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
    EXPECT_EQ(Value(ft), c.fileTime) << c.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.st.wYear);
    EXPECT_EQ(back.wMonth, c.st.wMonth);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wHour, c.st.wHour);
    EXPECT_EQ(back.wSecond, c.st.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.st.wYear;
  }
}

TEST(FileTimes, InvalidSystemTimesAreRefused) {
  const SYSTEMTIME invalid[] = {Make(2023, 2, 29, 0, 0, 0, 0), Make(2024, 13, 1, 0, 0, 0, 0),
                                Make(1600, 12, 31, 0, 0, 0, 0), Make(2024, 1, 1, 24, 0, 0, 0)};
  for (const auto& st : invalid) {
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
  }
}

TEST(FileTimes, DosDateAndTimeOfAKnownMoment) {
  const SYSTEMTIME st = Make(2024, 5, 17, 13, 45, 31, 0);
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  WORD date = 0, time = 0;
  ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &time));
  EXPECT_EQ(date, 0x58B1);
  EXPECT_EQ(time, 0x6DAF) << "seconds are kept in two-second steps";
  FILETIME back;
  ASSERT_TRUE(DosDateTimeToFileTime(date, time, &back));
  EXPECT_EQ(Value(back), Value(ft) - 10000000ULL);
  const SYSTEMTIME tooEarly = Make(1979, 12, 31, 0, 0, 0, 0);
  SystemTimeToFileTime(&tooEarly, &ft);
  EXPECT_FALSE(FileTimeToDosDateTime(&ft, &date, &time));
}

TEST_F(ChinaTime, LocalConversionsFollowTz) {
  const SYSTEMTIME utc = Make(2024, 12, 31, 20, 30, 0, 0);
  FILETIME ft, local, back;
  SystemTimeToFileTime(&utc, &ft);
  ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local));
  SYSTEMTIME st;
  FileTimeToSystemTime(&local, &st);
  EXPECT_EQ(st.wYear, 2025);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wHour, 4);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(CompareFileTime(&back, &ft), 0);
  SYSTEMTIME viaTz;
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &viaTz));
  EXPECT_EQ(viaTz.wHour, 4);
  TIME_ZONE_INFORMATION zone;
  EXPECT_EQ(GetTimeZoneInformation(&zone), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
  EXPECT_EQ(zone.Bias, -480);
}

TEST_F(ChinaTime, Crt32BitTimesGiveMinusOneOrNullOutOfRange) {
  struct tm in2040 = {};
  in2040.tm_year = 140;
  in2040.tm_mon = 0;
  in2040.tm_mday = 1;
  EXPECT_EQ(_mktime32(&in2040), -1);
  struct tm in2020 = {};
  in2020.tm_year = 120;
  in2020.tm_mon = 0;
  in2020.tm_mday = 1;
  in2020.tm_hour = 8;
  EXPECT_EQ(_mktime32(&in2020), 1577836800) << "08:00 in UTC+8 is midnight UTC";
  const __time32_t negative = -1;
  EXPECT_EQ(_localtime32(&negative), nullptr);
  struct tm out;
  EXPECT_NE(_localtime32_s(&out, &negative), 0);
  const __time32_t epoch = 0;
  ASSERT_EQ(_localtime32_s(&out, &epoch), 0);
  EXPECT_EQ(out.tm_hour, 8);
  ASSERT_NE(_gmtime32(&epoch), nullptr);
  EXPECT_EQ(_gmtime32(&epoch)->tm_year, 70);
}

}  // namespace
