#include "Time.h"

#include <cwchar>

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 116444736000000000LL;
constexpr int64_t kFileTimeTicksPerSecond = 10000000LL;

int64_t FromLocalParts(int year, int month, int day, int hour, int minute, int second, int dst) {
  struct tm parts = {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  parts.tm_isdst = dst < 0 ? -1 : (dst > 0);
  return static_cast<int64_t>(mktime(&parts));
}

}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
    : m_time(FromLocalParts(year, month, day, hour, minute, second, dst)) {}

CTime::CTime(const SYSTEMTIME& time, int dst)
    : m_time(FromLocalParts(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, dst)) {}

CTime::CTime(const FILETIME& time, int) {
  int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  m_time = (ticks - kFileTimeEpochOffset) / kFileTimeTicksPerSecond;
}

CTime CTime::GetCurrentTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return CTime(now);
}

BOOL CTime::IsValidFILETIME(const FILETIME& time) {
  int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return ticks >= kFileTimeEpochOffset;
}

struct tm CTime::LocalTm() const {
  struct tm parts = {};
  time_t value = static_cast<time_t>(m_time);
  localtime_r(&value, &parts);
  return parts;
}

struct tm* CTime::GetLocalTm(struct tm* out) const {
  if (out == nullptr) return nullptr;
  *out = LocalTm();
  return out;
}

struct tm* CTime::GetGmtTm(struct tm* out) const {
  if (out == nullptr) return nullptr;
  time_t value = static_cast<time_t>(m_time);
  return gmtime_r(&value, out);
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& time) const {
  struct tm parts = LocalTm();
  time.wYear = static_cast<WORD>(parts.tm_year + 1900);
  time.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  time.wDay = static_cast<WORD>(parts.tm_mday);
  time.wHour = static_cast<WORD>(parts.tm_hour);
  time.wMinute = static_cast<WORD>(parts.tm_min);
  time.wSecond = static_cast<WORD>(parts.tm_sec);
  time.wMilliseconds = 0;
  return TRUE;
}

CString CTime::FormatTm(LPCTSTR format, const struct tm& parts) {
  if (format == nullptr || *format == 0) return CString();
  wchar_t buffer[512];
  size_t length = std::wcsftime(buffer, _countof(buffer), format, &parts);
  return CString(buffer, static_cast<int>(length));
}

CString CTime::Format(LPCTSTR format) const { return FormatTm(format, LocalTm()); }

CString CTime::FormatGmt(LPCTSTR format) const {
  struct tm parts = {};
  GetGmtTm(&parts);
  return FormatTm(format, parts);
}
