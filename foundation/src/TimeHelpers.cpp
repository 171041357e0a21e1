#include "TimeHelpers.h"

#include <ctime>

namespace {

constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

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
  return static_cast<int64_t>(std::mktime(&fields));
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
