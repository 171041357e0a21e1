// COleDateTime: a date and time as an OLE DATE (days since 1899-12-30, the
// fraction being the time of day) with a validity status.
#pragma once

#include "OleDateTimeSpan.h"
#include "StringT.h"

#include <cstdint>
#include <ctime>

typedef double DATE;

#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#endif

class COleDateTime {
 public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  COleDateTime() = default;
  COleDateTime(DATE date) : m_dt(date) {}
  COleDateTime(int64_t time);
  COleDateTime(const SYSTEMTIME& time);
  COleDateTime(int year, int month, int day, int hour, int minute, int second);

  static COleDateTime GetCurrentTime();

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  // 0 on success; out-of-range parts leave the value invalid and give 1.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
  int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }
  // Accepts "2021-03-05 08:07:06", "2021/3/5 8:07", "2021-03-05T08:07:06",
  // "3/5/2021", a date alone or a time alone (with an optional AM/PM).
  bool ParseDateTime(LPCTSTR text, DWORD flags = 0, LCID locale = 0);

  int GetYear() const { return Parts().tm_year + 1900; }
  int GetMonth() const { return Parts().tm_mon + 1; }
  int GetDay() const { return Parts().tm_mday; }
  int GetHour() const { return Parts().tm_hour; }
  int GetMinute() const { return Parts().tm_min; }
  int GetSecond() const { return Parts().tm_sec; }
  int GetDayOfWeek() const { return Parts().tm_wday + 1; }  // 1 = Sunday
  int GetDayOfYear() const { return Parts().tm_yday + 1; }
  bool GetAsSystemTime(SYSTEMTIME& time) const;

  // strftime codes; without a format "2021/3/5 8:07:06", leaving out a
  // midnight time or the date of day zero.
  CString Format(LPCTSTR format) const;
  CString Format(DWORD flags = 0, LCID locale = 0) const;

  operator DATE() const { return m_dt; }
  COleDateTime operator+(const COleDateTimeSpan& span) const;
  COleDateTime operator-(const COleDateTimeSpan& span) const;
  COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
  COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }
  COleDateTimeSpan operator-(const COleDateTime& other) const;
  bool operator==(const COleDateTime& other) const { return m_status == other.m_status && m_dt == other.m_dt; }
  bool operator!=(const COleDateTime& other) const { return !(*this == other); }
  bool operator<(const COleDateTime& other) const { return Linear() < other.Linear(); }
  bool operator>(const COleDateTime& other) const { return Linear() > other.Linear(); }
  bool operator<=(const COleDateTime& other) const { return Linear() <= other.Linear(); }
  bool operator>=(const COleDateTime& other) const { return Linear() >= other.Linear(); }

  DATE m_dt = 0;
  DateTimeStatus m_status = valid;

 private:
  struct tm Parts() const;
  double Linear() const;
  static DATE FromLinear(double days);
};
