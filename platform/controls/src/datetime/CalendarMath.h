// Gregorian calendar arithmetic on SYSTEMTIME values.
#pragma once

#include <windows.h>

namespace qc {

constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;

inline bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

inline int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Zero for a month outside 1 to 12 also keeps the table index in bounds.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// 0 = Sunday.
inline int DayOfWeek(int year, int month, int day) {
  // The month must be 1 to 12. January and February count with the previous year, so this year's
  // leap day is added only from March on. For 2024-03-01 the sum is 2024 + 506 - 20 + 5 + 2 + 1 =
  // 2518, and 2518 % 7 = 5, a Friday.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

// wDayOfWeek is not tested, so a wrong weekday alone does not make a time invalid.
inline bool IsValidTime(const SYSTEMTIME& time) {
  return time.wYear >= kFirstYear && time.wYear <= kLastYear && time.wMonth >= 1 && time.wMonth <= 12 &&
         time.wDay >= 1 && time.wDay <= DaysInMonth(time.wYear, time.wMonth) && time.wHour < 24 &&
         time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

// Orders two times by date and time of day (milliseconds ignored).
inline int CompareTimes(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  // The largest unit comes first, so the first difference decides.
  const WORD left[] = {a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond};
  const WORD right[] = {b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond};
  for (int i = 0; i < 6; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

inline void FixDayOfWeek(SYSTEMTIME& time) {
  time.wDayOfWeek = static_cast<WORD>(DayOfWeek(time.wYear, time.wMonth, time.wDay));
}

}  // namespace qc
