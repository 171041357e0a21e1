// A local date and time with its day of week. Dates before 1899 become the
// day zero of the calendar, 30 December 1899.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class xDateTime {
 public:
  // The local time now.
  xDateTime();
  explicit xDateTime(const SYSTEMTIME& time);

  // Milliseconds 0; the weekday is recomputed.
  void SetDateTime(int year, int month, int day, int hour, int minute, int second);
  const SYSTEMTIME& GetSystemTime() const { return m_time; }
  // Whole seconds since 30 December 1899 00:00.
  int64_t GetSeconds() const;

 private:
  void Normalise();

  SYSTEMTIME m_time = {};
};

// Formats by the tokens "yyyy" (%04d), "mm", "dd", "hh", "mi", "ss" (%02d) and
// "ms" (%03d); an "mm" after "hh" means minutes. Other characters are copied.
std::wstring xFormatDateTime(const wchar_t* pattern, const xDateTime& time);
