/*
 * Stores a date and time as a double counting days from 1899-12-30, with a status of valid,
 * invalid or null beside it. The whole part is the day and the size of the fraction is the time of
 * day, even when the number is negative, so -1.25 means 06:00 on 1899-12-29. Such values don't run
 * evenly through time; arithmetic goes through Linear, and FromLinear turns the result back.
 * Parsing and the constructors taking calendar parts end in SetDateTime, which checks ranges,
 * while formatting reads the parts back through Parts.
 */
#include "OleDateTime.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// The stored value of 1970-01-01, used to move between day counts from 1970 and m_dt.
constexpr int64_t kDaysFrom1899To1970 = 25569;

// Counts days from 1970-01-01, negative before it. The year is taken to start in March, so the
// leap day comes last and month lengths follow one formula. January 1970 is therefore month 10 of
// 1969, and its first day gives 0.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil. Here mp counts months from March, so 10 and 11 are January and
// February and belong to the next calendar year, which the last line adds.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The month is checked before DaysInMonth runs, because that function indexes its table with month
// - 1.
bool ValidParts(int year, int month, int day, int hour, int minute, int second) {
  return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
         hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// The pieces of a date-time text: numbers with the separator that follows
// each, and an AM/PM marker.
struct Scanned {
  std::vector<int> numbers;
  std::vector<int> digitCounts;
  std::vector<wchar_t> separators;
  int meridiem = 0;  // 0 none, 1 AM, 2 PM
};

bool Scan(const wchar_t* text, Scanned& out) {
  const wchar_t* p = text;
  while (*p) {
    if (std::iswdigit(*p)) {
      int value = 0;
      int digits = 0;
      // Nine digits at most keep the value within an int.
      while (std::iswdigit(*p) && digits < 9) {
        value = value * 10 + (*p++ - L'0');
        ++digits;
      }
      out.numbers.push_back(value);
      out.digitCounts.push_back(digits);
      // Pushed for the last number as well, where it is the terminating zero, so the three vectors
      // keep the same length and can share an index.
      out.separators.push_back(*p == L' ' ? L' ' : *p);
      if (*p && !std::iswspace(*p)) ++p;
    } else if (std::iswspace(*p)) {
      ++p;
    } else if (_wcsnicmp(p, L"AM", 2) == 0 || _wcsnicmp(p, L"PM", 2) == 0) {
      if (out.meridiem != 0) return false;
      out.meridiem = std::towupper(*p) == L'A' ? 1 : 2;
      p += 2;
    } else {
      return false;
    }
  }
  return true;
}

bool IsDateSeparator(wchar_t c) { return c == L'-' || c == L'/' || c == L'.'; }

}  // namespace

COleDateTime::COleDateTime(int64_t time) {
  m_dt = static_cast<double>(time) / 86400.0 + kDaysFrom1899To1970;
  // Times before 1899-12-30 need the signed-fraction form; later ones pass through unchanged.
  m_dt = FromLinear(m_dt);
}

COleDateTime::COleDateTime(const SYSTEMTIME& time) {
  SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return COleDateTime(now);
}

// Returns 0 on success and 1 for parts out of range, which also resets the value and marks it
// invalid.
int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (!ValidParts(year, month, day, hour, minute, second)) {
    m_dt = 0;
    m_status = invalid;
    return 1;
  }
  double days = static_cast<double>(DaysFromCivil(year, month, day) + kDaysFrom1899To1970);
  double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before day zero the time is subtracted, so its size still reads as the time of day: day -1 at
  // 06:00 is -1 - 0.25 = -1.25.
  m_dt = days >= 0 ? days + time : days - time;
  m_status = valid;
  return 0;
}

// Reads an optional date, then an optional time. "5/6/2024 3:07 PM" scans to 5, 6, 2024, 3, 7 and
// becomes 6 May 2024, 15:07. A first number of four digits means year, month, day instead. The
// status stays invalid on an early return.
bool COleDateTime::ParseDateTime(LPCTSTR text, DWORD flags, LCID) {
  Scanned scanned;
  m_status = invalid;
  if (text == nullptr || !Scan(text, scanned) || scanned.numbers.empty()) return false;
  const auto& n = scanned.numbers;
  size_t next = 0;
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  if (n.size() >= 3 && IsDateSeparator(scanned.separators[0]) && IsDateSeparator(scanned.separators[1])) {
    if (scanned.digitCounts[0] == 4) {
      year = n[0], month = n[1], day = n[2];
    } else {
      month = n[0], day = n[1], year = n[2];
      // Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930.
      if (scanned.digitCounts[2] <= 2) year += year < 30 ? 2000 : 1900;
    }
    next = 3;
  }
  if (next < n.size()) {
    size_t count = n.size() - next;
    // A lone number is too vague to be a time unless AM or PM goes with it.
    if (count > 3 || (count == 1 && scanned.meridiem == 0)) return false;
    hour = n[next];
    minute = count > 1 ? n[next + 1] : 0;
    second = count > 2 ? n[next + 2] : 0;
    if (scanned.meridiem != 0) {
      if (hour < 1 || hour > 12) return false;
      // The remainder maps 12 AM to 0 and 12 PM to 12.
      hour = hour % 12 + (scanned.meridiem == 2 ? 12 : 0);
    }
  }
  if (flags & VAR_DATEVALUEONLY) hour = minute = second = 0;
  if (flags & VAR_TIMEVALUEONLY) year = 1899, month = 12, day = 30;
  return SetDateTime(year, month, day, hour, minute, second) == 0;
}

// Gives a value that grows evenly with time: -1.25 becomes -1 + 0.25 = -0.75, a quarter day after
// the start of day -1.
double COleDateTime::Linear() const {
  double whole = std::trunc(m_dt);
  return m_dt >= 0 ? m_dt : whole - (m_dt - whole);
}

// Undoes Linear: -0.75 has floor -1 and fraction 0.25, giving -1.25.
DATE COleDateTime::FromLinear(double days) {
  double whole = std::floor(days);
  double fraction = days - whole;
  return whole >= 0 ? days : whole - fraction;
}

struct tm COleDateTime::Parts() const {
  struct tm parts = {};
  double linear = Linear();
  // Rounding to whole seconds before splitting lets a time just short of midnight carry into the
  // next day, so 60 never appears as a second.
  int64_t seconds = std::llround(linear * 86400.0);
  // Rounds down for negative values too: -64800 seconds gives day -1 and leaves 21600, which is
  // 06:00.
  int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  int64_t secondOfDay = seconds - days * 86400;
  int year, month, day;
  CivilFromDays(days - kDaysFrom1899To1970, year, month, day);
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = static_cast<int>(secondOfDay / 3600);
  parts.tm_min = static_cast<int>(secondOfDay / 60 % 60);
  parts.tm_sec = static_cast<int>(secondOfDay % 60);
  int64_t weekday = (days - kDaysFrom1899To1970 + 4) % 7;  // 1970-01-01 was a Thursday
  parts.tm_wday = static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
  parts.tm_yday = static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1));
  return parts;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const {
  if (m_status != valid) return false;
  struct tm parts = Parts();
  time.wYear = static_cast<WORD>(parts.tm_year + 1900);
  time.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  time.wDay = static_cast<WORD>(parts.tm_mday);
  time.wHour = static_cast<WORD>(parts.tm_hour);
  time.wMinute = static_cast<WORD>(parts.tm_min);
  time.wSecond = static_cast<WORD>(parts.tm_sec);
  time.wMilliseconds = 0;
  return true;
}

CString COleDateTime::Format(LPCTSTR format) const {
  if (m_status == invalid) return L"Invalid DateTime";
  if (m_status == null || format == nullptr || *format == 0) return CString();
  struct tm parts = Parts();
  wchar_t buffer[512];
  // wcsftime returns 0 when the text doesn't fit the buffer, and the result is then empty.
  size_t length = std::wcsftime(buffer, _countof(buffer), format, &parts);
  return CString(buffer, static_cast<int>(length));
}

CString COleDateTime::Format(DWORD flags, LCID) const {
  if (m_status != valid) return Format(static_cast<LPCTSTR>(nullptr));
  struct tm parts = Parts();
  bool hasDate = std::trunc(m_dt) != 0 && !(flags & VAR_TIMEVALUEONLY);
  // Midnight is left out after a date but shown when there is no date, so a time-only value of
  // zero still gives "0:00:00".
  bool hasTime = (parts.tm_hour || parts.tm_min || parts.tm_sec || !hasDate) && !(flags & VAR_DATEVALUEONLY);
  CString text;
  if (hasDate) text.Format(L"%d/%d/%d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  if (hasDate && hasTime) text += L' ';
  if (hasTime) text.AppendFormat(L"%d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
  COleDateTime result(FromLinear(Linear() + span.m_span));
  result.m_status = m_status == valid && span.m_status == COleDateTimeSpan::valid ? valid : invalid;
  return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const { return *this + (-span); }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
  // Subtracting the stored values directly would be wrong across day zero: 0.25 minus -1.25 is
  // 1.5, while the linear values give the true 1 day.
  COleDateTimeSpan span(Linear() - other.Linear());
  if (m_status != valid || other.m_status != valid) span.m_status = COleDateTimeSpan::invalid;
  return span;
}
