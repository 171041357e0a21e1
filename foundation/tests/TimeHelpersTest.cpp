#include "TimeHelpers.h"

#include <gtest/gtest.h>
#include <qt/TestClock.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "PackedTime.h"

namespace {

// Pins the process's time zone for one test and restores it afterwards.
class ZoneFixture : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    m_hadZone = old != nullptr;
    if (old) m_oldZone = old;
    setenv("TZ", GetParam(), 1);
    tzset();
  }
  void TearDown() override {
    if (m_hadZone) {
      setenv("TZ", m_oldZone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool m_hadZone = false;
  std::string m_oldZone;
};

SYSTEMTIME MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  return time;
}

}  // namespace

TEST(TimeHelpersTest, TextsPadYearWithBlanks) {
  EXPECT_EQ(SystemTimeToText(MakeTime(2021, 3, 5, 8, 7, 6)), "2021-03-05 08:07:06");
  EXPECT_EQ(SystemTimeToText(MakeTime(987, 1, 2, 3, 4, 5)), " 987-01-02 03:04:05");
  EXPECT_EQ(DateToText(MakeTime(2021, 3, 5)), "2021-03-05");
}

TEST(TimeHelpersTest, TickStampMeasuresAcrossCounterWrap) {
  const DWORD stamp = 0xFFFFFF00u;
  EXPECT_TRUE(IsTickElapsedAt(&stamp, 256, 512));
  EXPECT_FALSE(IsTickElapsedAt(&stamp, 0xFFFFFFFFu, 512));

  qt::ManualClock clock;
  clock.Advance(static_cast<DWORD>(256u - GetTickCount()));
  ASSERT_EQ(GetTickCount(), 256u);
  EXPECT_TRUE(IsTickElapsed(&stamp, 512));
  EXPECT_FALSE(IsTickElapsed(&stamp, 513));
}

TEST(TimeHelpersTest, AddSecondsCrossesDayAndYear) {
  SYSTEMTIME out{};
  AddSecondsToSystemTime(out, MakeTime(2021, 12, 31, 23, 59, 30), 45);
  EXPECT_EQ(SystemTimeToText(out), "2022-01-01 00:00:15");
  AddSecondsToSystemTime(out, MakeTime(2022, 3, 1, 0, 0, 10), -20);
  EXPECT_EQ(SystemTimeToText(out), "2022-02-28 23:59:50");
}

using ZonedTimeTest = ZoneFixture;

TEST_P(ZonedTimeTest, TimeRoundTripsAndGivesDayOfWeek) {
  const int64_t seconds = SystemTimeToTime(MakeTime(2022, 3, 3, 5, 53, 16));
  SYSTEMTIME back{};
  TimeToSystemTime(back, seconds);
  EXPECT_EQ(SystemTimeToText(back), "2022-03-03 05:53:16");
  EXPECT_EQ(back.wDayOfWeek, 4);
  EXPECT_EQ(back.wMilliseconds, 0);
}

TEST_P(ZonedTimeTest, PackedZeroIsLastDayOfNovember1999) {
  const tagPackedTime zero{0};
  SYSTEMTIME back{};
  TimeToSystemTime(back, PackedTimeToTime(zero));
  EXPECT_EQ(SystemTimeToText(back), "1999-11-30 00:00:00");
}

TEST_P(ZonedTimeTest, PackedDifferencesAreExactWithinOneSeason) {
  tagPackedTime a{0};
  a.SetYear(2022);
  a.SetMonth(7);
  a.SetDay(1);
  a.SetHour(10);
  tagPackedTime b = a;
  b.SetMinute(1);
  b.SetSecond(30);
  EXPECT_EQ(PackedTimeToTime(b) - PackedTimeToTime(a), 90);
}

INSTANTIATE_TEST_SUITE_P(Zones, ZonedTimeTest, ::testing::Values("UTC0", "CET-1CEST,M3.5.0,M10.5.0/3"));

TEST(PackedTimeTest, YearIsPackedModulo64From2000) {
  const std::pair<unsigned, unsigned> cases[] = {{2000, 0}, {2024, 24}, {2063, 63}, {2064, 0}, {1999, 63}, {1936, 0}};
  for (const auto& [year, field] : cases) {
    tagPackedTime time{0};
    time.SetYear(year);
    EXPECT_EQ(time.YearField(), field) << year;
  }
}

TEST(PackedTimeTest, FieldsMaskIntoPlace) {
  tagPackedTime time{0xFFFFFFFFu};
  time.SetYear(2064);
  EXPECT_EQ(time.YearField(), 0u);
  EXPECT_EQ(time.Month(), 0xFu);
  time.SetMonth(3);
  time.SetDay(40);
  EXPECT_EQ(time.Month(), 3u);
  EXPECT_EQ(time.Day(), 40u & 0x1Fu);
  EXPECT_EQ(time.Hour(), 0x1Fu);
  EXPECT_EQ(time.Second(), 0x3Fu);
}
