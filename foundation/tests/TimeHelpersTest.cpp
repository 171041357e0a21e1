#include "TimeHelpers.h"

#include <gtest/gtest.h>
#include <qt/TestClock.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "PackedTime.h"

namespace {

// Sets the process's time zone and restores the one before when it ends.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    const char* old = std::getenv("TZ");
    m_hadZone = old != nullptr;
    if (old) m_oldZone = old;
    Set(zone);
  }
  ~ScopedZone() {
    if (m_hadZone) {
      setenv("TZ", m_oldZone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

  void Set(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool m_hadZone = false;
  std::string m_oldZone;
};

// Pins the process's time zone for one test.
class ZoneFixture : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { m_zone = std::make_unique<ScopedZone>(GetParam()); }
  void TearDown() override { m_zone.reset(); }

 private:
  std::unique_ptr<ScopedZone> m_zone;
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

// Every minute (at its first and last second) of days on which zones change
// their offset, converted as the C library converts them, in each zone.
TEST(LocalTimeTest, MatchesTheCLibraryAcrossOffsetChanges) {
  struct Case {
    const char* zone;
    int year, month, day;
  };
  const Case cases[] = {
      {"UTC0", 2022, 3, 27},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2022, 3, 27},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2022, 10, 30},
      {"America/New_York", 2022, 3, 13},
      {"America/New_York", 2022, 11, 6},
      {"Australia/Lord_Howe", 2022, 4, 3},  // half-hour change
      {"Australia/Lord_Howe", 2022, 10, 2},
      {"Asia/Kathmandu", 1986, 1, 1},  // +5:30 to +5:45 at midnight
      {"Asia/Shanghai", 2024, 2, 29},
      {"America/St_Johns", 2022, 11, 6},
  };
  ScopedZone zone("UTC0");
  for (const Case& c : cases) {
    zone.Set(c.zone);
    for (int minute = 0; minute < 24 * 60; ++minute) {
      for (int second : {0, 59}) {
        const SYSTEMTIME time = MakeTime(c.year, c.month, c.day, minute / 60, minute % 60, second);
        std::tm fields{};
        fields.tm_year = c.year - 1900;
        fields.tm_mon = c.month - 1;
        fields.tm_mday = c.day;
        fields.tm_hour = minute / 60;
        fields.tm_min = minute % 60;
        fields.tm_sec = second;
        fields.tm_isdst = 0;
        ASSERT_EQ(SystemTimeToTime(time), static_cast<int64_t>(std::mktime(&fields)))
            << c.zone << " " << SystemTimeToText(time).GetString();
      }
    }
  }
}

TEST(LocalTimeTest, FollowsAZoneChangedBetweenCalls) {
  const SYSTEMTIME noon = MakeTime(2022, 7, 1, 12, 30, 15);
  ScopedZone zone("UTC0");
  const int64_t utc = SystemTimeToTime(noon);
  zone.Set("JST-9");
  EXPECT_EQ(utc - SystemTimeToTime(noon), 9 * 3600);
}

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
