// COleDateTimeSpan: a span of days (fractions are the time of day).
#pragma once

#include "StringT.h"

class COleDateTimeSpan {
 public:
  enum DateTimeSpanStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  COleDateTimeSpan() = default;
  COleDateTimeSpan(double days) : m_span(days) {}
  COleDateTimeSpan(LONG days, int hours, int minutes, int seconds) { SetDateTimeSpan(days, hours, minutes, seconds); }

  void SetDateTimeSpan(LONG days, int hours, int minutes, int seconds);
  DateTimeSpanStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeSpanStatus status) { m_status = status; }

  double GetTotalDays() const { return m_span; }
  double GetTotalHours() const { return m_span * 24; }
  double GetTotalMinutes() const { return m_span * 24 * 60; }
  double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
  LONG GetDays() const { return static_cast<LONG>(TotalWholeSeconds() / 86400); }
  LONG GetHours() const { return static_cast<LONG>(TotalWholeSeconds() / 3600 % 24); }
  LONG GetMinutes() const { return static_cast<LONG>(TotalWholeSeconds() / 60 % 60); }
  LONG GetSeconds() const { return static_cast<LONG>(TotalWholeSeconds() % 60); }

  // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
  CString Format(LPCTSTR format) const;

  operator double() const { return m_span; }
  COleDateTimeSpan operator+(const COleDateTimeSpan& other) const { return m_span + other.m_span; }
  COleDateTimeSpan operator-(const COleDateTimeSpan& other) const { return m_span - other.m_span; }
  COleDateTimeSpan operator-() const { return -m_span; }
  bool operator==(const COleDateTimeSpan& other) const { return m_status == other.m_status && m_span == other.m_span; }
  bool operator<(const COleDateTimeSpan& other) const { return m_span < other.m_span; }
  bool operator>(const COleDateTimeSpan& other) const { return m_span > other.m_span; }

  double m_span = 0;
  DateTimeSpanStatus m_status = valid;

 private:
  int64_t TotalWholeSeconds() const;
};
