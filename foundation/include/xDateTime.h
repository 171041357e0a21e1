// Local date-time value of the utility family, never earlier than 1899-12-30.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "xObject.h"

class xDateTime : public xObject {
 public:
  // The current local time.
  xDateTime();
  explicit xDateTime(const SYSTEMTIME& time);
  xDateTime(int year, int month, int day, int hour, int minute, int second);
  // 1899-12-30 00:00:00.000
  static xDateTime Empty();

  void SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int GetYear() const { return m_time.wYear; }
  int GetMonth() const { return m_time.wMonth; }
  int GetDay() const { return m_time.wDay; }
  int GetHour() const { return m_time.wHour; }
  int GetMinute() const { return m_time.wMinute; }
  int GetSecond() const { return m_time.wSecond; }
  int GetDayOfWeek() const { return m_time.wDayOfWeek; }
  const SYSTEMTIME* GetSystemTime() const { return &m_time; }

  // "yyyy-mm-dd hh:mm:ss"
  std::wstring ToString() const;
  std::string ToStringA() const;
  std::wstring Format(const std::wstring& pattern) const;
  void UpdateDayOfWeek();

 private:
  void ApplyEarliestDate();

  SYSTEMTIME m_time = {};
};

// Tokens: yyyy, mm (month; minutes after hh), dd, hh, mi, ss, ms.
std::wstring xFormatDateTime(const std::wstring& pattern, const SYSTEMTIME& time);
// Whole seconds of a - b, truncated towards zero.
int64_t SystemTimeDiffSeconds(const SYSTEMTIME& a, const SYSTEMTIME& b);
// 1 when a is at least a second later than b, -1 when at least a second earlier, else 0.
int CompareSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b);
