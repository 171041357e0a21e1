/*
 * Keeps a local date and time in a SYSTEMTIME and turns it into seconds or text. The constructors
 * and SetDateTime end in Normalise, which replaces years before 1899 and recomputes the weekday
 * from a day count. GetSeconds uses the same day count, and the formatter reads the stored fields
 * through GetSystemTime.
 */
#include "xDateTime.h"

#include <cwchar>

namespace {

constexpr int kFirstYear = 1899;

// Days since 1 January 1970 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, so the leap day comes last and January and February belong to
  // the year before.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// This is -25569; earlier days of 1899 pass Normalise unchanged and give negative seconds.
const int64_t kDayZero = DaysFromCivil(1899, 12, 30);

std::wstring Number(const wchar_t* format, int value) {
  wchar_t text[16];
  swprintf_s(text, _countof(text), format, value);
  return text;
}

// The comparison ends at the pattern's terminator, so a short tail such as "y" is not read past
// its end.
bool StartsWith(const wchar_t* text, const wchar_t* token) { return wcsncmp(text, token, wcslen(token)) == 0; }

}  // namespace

xDateTime::xDateTime() {
  GetLocalTime(&m_time);
  Normalise();
}

xDateTime::xDateTime(const SYSTEMTIME& time) : m_time(time) { Normalise(); }

void xDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  m_time.wYear = static_cast<WORD>(year);
  m_time.wMonth = static_cast<WORD>(month);
  m_time.wDay = static_cast<WORD>(day);
  m_time.wHour = static_cast<WORD>(hour);
  m_time.wMinute = static_cast<WORD>(minute);
  m_time.wSecond = static_cast<WORD>(second);
  m_time.wMilliseconds = 0;
  Normalise();
}

void xDateTime::Normalise() {
  if (m_time.wYear < kFirstYear) {
    m_time = {};
    m_time.wYear = 1899;
    m_time.wMonth = 12;
    m_time.wDay = 30;
  }
  const int64_t days = DaysFromCivil(m_time.wYear, m_time.wMonth, m_time.wDay);
  // The remainder lies between -6 and 6, so adding 11 keeps the sum positive: day 0 gives 4,
  // Thursday, and day -25569 leaves -5 and gives 6, Saturday.
  m_time.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1 January 1970 was a Thursday
}

int64_t xDateTime::GetSeconds() const {
  const int64_t days = DaysFromCivil(m_time.wYear, m_time.wMonth, m_time.wDay) - kDayZero;
  return days * 86400 + m_time.wHour * 3600 + m_time.wMinute * 60 + m_time.wSecond;
}

std::wstring xFormatDateTime(const wchar_t* pattern, const xDateTime& time) {
  const SYSTEMTIME& t = time.GetSystemTime();
  std::wstring out;
  bool afterHour = false;
  for (const wchar_t* p = pattern; *p;) {
    if (StartsWith(p, L"yyyy")) {
      out += Number(L"%04d", t.wYear);
      p += 4;
    } else if (StartsWith(p, L"mm")) {
      // The flag stays set for the rest of the pattern, so a month has to stand before "hh"; "mi"
      // gives minutes in either place.
      out += Number(L"%02d", afterHour ? t.wMinute : t.wMonth);
      p += 2;
    } else if (StartsWith(p, L"dd")) {
      out += Number(L"%02d", t.wDay);
      p += 2;
    } else if (StartsWith(p, L"hh")) {
      out += Number(L"%02d", t.wHour);
      afterHour = true;
      p += 2;
    } else if (StartsWith(p, L"mi")) {
      out += Number(L"%02d", t.wMinute);
      p += 2;
    } else if (StartsWith(p, L"ss")) {
      out += Number(L"%02d", t.wSecond);
      p += 2;
    } else if (StartsWith(p, L"ms")) {
      out += Number(L"%03d", t.wMilliseconds);
      p += 2;
    } else {
      out += *p++;
    }
  }
  return out;
}
