#include "TrackPoint.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace wiroxwire {

uint32_t PackTime(int64_t calendarSeconds) {
  const std::time_t seconds = static_cast<std::time_t>(calendarSeconds);
  std::tm parts{};
  if (gmtime_r(&seconds, &parts) == nullptr || parts.tm_year < 100 || parts.tm_year > 163) return 0;
  return static_cast<uint32_t>(parts.tm_year - 100) | static_cast<uint32_t>(parts.tm_mon + 1) << 6 |
         static_cast<uint32_t>(parts.tm_mday) << 10 | static_cast<uint32_t>(parts.tm_hour) << 15 |
         static_cast<uint32_t>(parts.tm_min) << 20 | static_cast<uint32_t>(parts.tm_sec) << 26;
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
