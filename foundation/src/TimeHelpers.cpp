#include "TimeHelpers.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr int kSecondsPerHour = 3600;
constexpr ULONGLONG kHourStartFreshMs = 1000;

// mktime looks at the zone's rules again on every call (with TZ unset the C
// library checks the system's zone file each time), which is dear for the
// many record times converted a second. A local time is converted as its
// hour's start plus its minutes and seconds: the start comes from mktime, is
// kept for the zone in force at most a second, and an hour in which the
// zone's offset changes is left to mktime whole.
struct HourStart {
  int year = 0, month = 0, day = 0, hour = 0;
  bool known = false;
  bool even = false;  // no change of offset within the hour
  int64_t start = 0;
  ULONGLONG takenAt = 0;
  std::string zone;
};

thread_local HourStart t_hourStart;

const char* ZoneSetting() {
  const char* zone = std::getenv("TZ");
  return zone != nullptr ? zone : "";
}

bool IsSameHour(const HourStart& cached, const std::tm& fields, const char* zone) {
  return cached.known && cached.year == fields.tm_year && cached.month == fields.tm_mon &&
         cached.day == fields.tm_mday && cached.hour == fields.tm_hour &&
         GetTickCount64() - cached.takenAt < kHourStartFreshMs && cached.zone == zone;
}

void TakeHourStart(HourStart& cached, const std::tm& fields, const char* zone) {
  std::tm start = fields;
  start.tm_min = 0;
  start.tm_sec = 0;
  std::tm end = fields;
  end.tm_min = 59;
  end.tm_sec = 59;
  cached.start = static_cast<int64_t>(std::mktime(&start));
  cached.even = cached.start != -1 && static_cast<int64_t>(std::mktime(&end)) == cached.start + kSecondsPerHour - 1;
  cached.year = fields.tm_year;
  cached.month = fields.tm_mon;
  cached.day = fields.tm_mday;
  cached.hour = fields.tm_hour;
  cached.takenAt = GetTickCount64();
  cached.zone = zone;
  cached.known = true;
}

int64_t LocalFieldsToTime(std::tm fields) {
  if (fields.tm_min < 0 || fields.tm_min > 59 || fields.tm_sec < 0 || fields.tm_sec > 59) {
    return static_cast<int64_t>(std::mktime(&fields));
  }
  const char* zone = ZoneSetting();
  HourStart& cached = t_hourStart;
  if (!IsSameHour(cached, fields, zone)) TakeHourStart(cached, fields, zone);
  if (!cached.even) return static_cast<int64_t>(std::mktime(&fields));
  return cached.start + fields.tm_min * 60 + fields.tm_sec;
}

int64_t FileTimeToInt64(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME Int64ToFileTime(int64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
  return time;
}

}  // namespace

CAnsiString SystemTimeToText(const SYSTEMTIME& time) {
  CAnsiString text;
  text.Format("%4d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
              time.wSecond);
  return text;
}

CAnsiString DateToText(const SYSTEMTIME& time) {
  CAnsiString text;
  text.Format("%4d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
  return text;
}

CAnsiString NowToText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return SystemTimeToText(now);
}

int64_t SystemTimeToTime(const SYSTEMTIME& time) {
  std::tm fields{};
  fields.tm_sec = time.wSecond;
  fields.tm_min = time.wMinute;
  fields.tm_hour = time.wHour;
  fields.tm_mday = time.wDay;
  fields.tm_mon = time.wMonth - 1;
  fields.tm_year = time.wYear - 1900;
  fields.tm_wday = time.wDayOfWeek;
  fields.tm_isdst = 0;
  return LocalFieldsToTime(fields);
}

void TimeToSystemTime(SYSTEMTIME& out, int64_t time) {
  const std::time_t value = static_cast<std::time_t>(time);
  std::tm fields{};
  localtime_r(&value, &fields);
  out.wYear = static_cast<WORD>(fields.tm_year + 1900);
  out.wMonth = static_cast<WORD>(fields.tm_mon + 1);
  out.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
  out.wDay = static_cast<WORD>(fields.tm_mday);
  out.wHour = static_cast<WORD>(fields.tm_hour);
  out.wMinute = static_cast<WORD>(fields.tm_min);
  out.wSecond = static_cast<WORD>(fields.tm_sec);
  out.wMilliseconds = 0;
}

void AddSecondsToSystemTime(SYSTEMTIME& out, const SYSTEMTIME& in, int seconds) {
  FILETIME fileTime;
  SystemTimeToFileTime(&in, &fileTime);
  const int64_t shifted = FileTimeToInt64(fileTime) + static_cast<int64_t>(seconds) * kFileTimeUnitsPerSecond;
  const FILETIME result = Int64ToFileTime(shifted);
  FileTimeToSystemTime(&result, &out);
}

bool IsTickElapsed(const DWORD* stamp, DWORD ms) {
  const DWORD now = GetTickCount();
  return static_cast<DWORD>(now - *stamp) >= ms;
}

bool IsTickElapsedAt(const DWORD* stamp, DWORD now, DWORD ms) { return now < *stamp || now - *stamp >= ms; }
