#include "TrackPoint.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace wiroxwire {

// Plain calendar arithmetic: a month of track packs millions of times, and
// gmtime_r takes the time-zone lock on every call.
uint32_t PackTime(int64_t calendarSeconds) {
  using namespace std::chrono;
  const sys_seconds when{seconds(calendarSeconds)};
  const sys_days day = floor<days>(when);
  const year_month_day date(day);
  const int year = static_cast<int>(date.year());
  if (year < 2000 || year > 2063) return 0;
  const hh_mm_ss<seconds> time(when - day);
  return static_cast<uint32_t>(year - 2000) | static_cast<uint32_t>(unsigned(date.month())) << 6 |
         static_cast<uint32_t>(unsigned(date.day())) << 10 | static_cast<uint32_t>(time.hours().count()) << 15 |
         static_cast<uint32_t>(time.minutes().count()) << 20 | static_cast<uint32_t>(time.seconds().count()) << 26;
}

int64_t ParseTimeText(std::string_view text) {
  if (text.size() != 19) return -1;
  std::tm parts{};
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                  &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6) {
    return -1;
  }
  if (parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
      parts.tm_min > 59 || parts.tm_sec > 59) {
    return -1;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  return static_cast<int64_t>(timegm(&parts));
}

}  // namespace wiroxwire
