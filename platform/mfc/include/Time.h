// CTime: a point in time as a 64-bit C time value; the parts are local time.
#pragma once

#include "StringT.h"
#include "TimeSpan.h"

#include <ctime>
#include <cstdint>

class CTime {
 public:
  CTime() = default;
  CTime(int64_t time) : m_time(time) {}
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  CTime(const SYSTEMTIME& time, int dst = -1);
  CTime(const FILETIME& time, int dst = -1);

  static CTime GetCurrentTime();
  static BOOL IsValidFILETIME(const FILETIME& time);

  int64_t GetTime() const { return m_time; }
  int GetYear() const { return LocalTm().tm_year + 1900; }
  int GetMonth() const { return LocalTm().tm_mon + 1; }
  int GetDay() const { return LocalTm().tm_mday; }
  int GetHour() const { return LocalTm().tm_hour; }
  int GetMinute() const { return LocalTm().tm_min; }
  int GetSecond() const { return LocalTm().tm_sec; }
  int GetDayOfWeek() const { return LocalTm().tm_wday + 1; }  // 1 = Sunday
  struct tm* GetLocalTm(struct tm* out) const;
  struct tm* GetGmtTm(struct tm* out) const;
  BOOL GetAsSystemTime(SYSTEMTIME& time) const;

  // strftime codes, in local time or UTC.
  CString Format(LPCTSTR format) const;
  CString FormatGmt(LPCTSTR format) const;

  CTimeSpan operator-(CTime other) const { return m_time - other.m_time; }
  CTime operator+(CTimeSpan span) const { return m_time + span.GetTimeSpan(); }
  CTime operator-(CTimeSpan span) const { return m_time - span.GetTimeSpan(); }
  CTime& operator+=(CTimeSpan span) { m_time += span.GetTimeSpan(); return *this; }
  CTime& operator-=(CTimeSpan span) { m_time -= span.GetTimeSpan(); return *this; }
  auto operator<=>(const CTime&) const = default;

 private:
  struct tm LocalTm() const;
  static CString FormatTm(LPCTSTR format, const struct tm& parts);

  int64_t m_time = 0;
};
