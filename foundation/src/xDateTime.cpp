/*
 * Holds a date and time as SYSTEMTIME, formats it by a pattern and compares two times in whole
 * seconds. Each way of setting a value passes through ApplyEarliestDate, so the year is never
 * below 1899. Dates set from separate fields also get their weekday computed here.
 */
#include "xDateTime.h"

#include "xUtility.h"

namespace {

void ReplaceToken(std::wstring& text, const wchar_t* token, const wchar_t* format, int value) {
  const size_t tokenLength = wcslen(token);
  wchar_t digits[16] = {};
  swprintf_s(digits, _countof(digits), format, value);
  const size_t digitsLength = wcslen(digits);
  // The search goes on behind the inserted digits, so each occurrence is replaced once.
  for (size_t at = text.find(token); at != std::wstring::npos; at = text.find(token, at + digitsLength)) {
    text.replace(at, tokenLength, digits);
  }
}

int64_t FileTimeValue(const SYSTEMTIME& time) {
  FILETIME fileTime = {};
  SystemTimeToFileTime(&time, &fileTime);
  // Joins the halves into a count of 100-nanosecond units, 10000000 to the second.
  return static_cast<int64_t>((static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime);
}

}  // namespace

xDateTime::xDateTime() {
  GetLocalTime(&m_time);
  ApplyEarliestDate();
}

xDateTime::xDateTime(const SYSTEMTIME& time) : m_time(time) { ApplyEarliestDate(); }

xDateTime::xDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

// Day zero of OLE automation dates.
xDateTime xDateTime::Empty() { return xDateTime(1899, 12, 30, 0, 0, 0); }

void xDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  m_time.wYear = static_cast<WORD>(year);
  m_time.wMonth = static_cast<WORD>(month);
  m_time.wDay = static_cast<WORD>(day);
  m_time.wHour = static_cast<WORD>(hour);
  m_time.wMinute = static_cast<WORD>(minute);
  m_time.wSecond = static_cast<WORD>(second);
  m_time.wMilliseconds = 0;
  ApplyEarliestDate();
  UpdateDayOfWeek();
}

void xDateTime::ApplyEarliestDate() {
  // Only the year is tested, so 1 January 1899 stays as it is. An earlier date is replaced, but
  // its time of day is kept.
  if (m_time.wYear >= 1899) return;
  m_time.wYear = 1899;
  m_time.wMonth = 12;
  m_time.wDay = 30;
  UpdateDayOfWeek();
}

std::wstring xDateTime::ToString() const { return Format(L"yyyy-mm-dd hh:mm:ss"); }

std::string xDateTime::ToStringA() const { return xWStringToAnsi(ToString()); }

std::wstring xDateTime::Format(const std::wstring& pattern) const { return xFormatDateTime(pattern, m_time); }

void xDateTime::UpdateDayOfWeek() {
  int month = m_time.wMonth;
  int year = m_time.wYear;
  if (month < 3) {
    month += 12;
    year -= 1;
  }
  // Zeller's formula, with January and February counted as months 13 and 14 of the year before,
  // and 1 taken off so that Sunday is 0. For 1 January 2000 it has month 13 of 1999: 1 + 36 + 99 +
  // 24 + 4 - 38 - 1 = 125, and 125 % 7 = 6, Saturday. The second remainder below keeps a negative
  // h in range.
  const int h = m_time.wDay + 13 * (month + 1) / 5 + year % 100 + (year % 100) / 4 + year / 400 - 2 * (year / 100) - 1;
  m_time.wDayOfWeek = static_cast<WORD>(((h % 7) + 7) % 7);
}

std::wstring xFormatDateTime(const std::wstring& pattern, const SYSTEMTIME& time) {
  std::wstring text = pattern;
  // "mm" stands for both month and minute. The first one after "hh" is renamed "mi" before any
  // token is filled in, so "yyyy-mm-dd hh:mm:ss" becomes "yyyy-mm-dd hh:mi:ss" and the "mm" left
  // over is the month.
  const size_t hour = text.find(L"hh");
  if (hour != std::wstring::npos) {
    const size_t minute = text.find(L"mm", hour);
    if (minute != std::wstring::npos) text.replace(minute, 2, L"mi");
  }
  ReplaceToken(text, L"yyyy", L"%04d", time.wYear);
  ReplaceToken(text, L"mm", L"%02d", time.wMonth);
  ReplaceToken(text, L"dd", L"%02d", time.wDay);
  ReplaceToken(text, L"hh", L"%02d", time.wHour);
  ReplaceToken(text, L"mi", L"%02d", time.wMinute);
  ReplaceToken(text, L"ss", L"%02d", time.wSecond);
  ReplaceToken(text, L"ms", L"%03d", time.wMilliseconds);
  return text;
}

int64_t SystemTimeDiffSeconds(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  // Division drops the fraction, so times 0.9 seconds apart give 0 and CompareSystemTime calls
  // them equal.
  return (FileTimeValue(a) - FileTimeValue(b)) / 10000000;
}

int CompareSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  const int64_t seconds = SystemTimeDiffSeconds(a, b);
  return seconds > 0 ? 1 : seconds < 0 ? -1 : 0;
}
