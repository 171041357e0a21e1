#include <time.h>

#include <chrono>
#include <cstring>
#include <cwchar>

#include "CivilTime.h"
#include "qw/Clock.h"
#include "qw/Paths.h"
#include "win/kernel.h"

namespace {

using qw::kFileTimeUnitsPerSecond;
using qw::kFileTimeUnixEpoch;

constexpr int64_t kUnitsPerDay = 86400 * kFileTimeUnitsPerSecond;
constexpr int64_t kUnitsPerMinute = 60 * kFileTimeUnitsPerSecond;

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned year, unsigned month) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidSystemTime(const SYSTEMTIME& st) {
  return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
         st.wMilliseconds < 1000;
}

// FILETIME units since 1601 of a valid SYSTEMTIME.
int64_t UnitsOf(const SYSTEMTIME& st) {
  const int64_t days = qw::DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kFileTimeUnixEpoch / kUnitsPerDay;
  const int64_t seconds = ((days * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond;
  return seconds * kFileTimeUnitsPerSecond + int64_t{st.wMilliseconds} * 10000;
}

SYSTEMTIME SystemTimeOf(int64_t units) {
  const int64_t days = units / kUnitsPerDay;
  int64_t rest = units % kUnitsPerDay;
  int64_t year;
  unsigned month, day;
  qw::CivilFromDays(days - kFileTimeUnixEpoch / kUnitsPerDay, year, month, day);
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st.wHour = static_cast<WORD>(rest / (3600 * kFileTimeUnitsPerSecond));
  rest %= 3600 * kFileTimeUnitsPerSecond;
  st.wMinute = static_cast<WORD>(rest / kUnitsPerMinute);
  rest %= kUnitsPerMinute;
  st.wSecond = static_cast<WORD>(rest / kFileTimeUnitsPerSecond);
  st.wMilliseconds = static_cast<WORD>(rest % kFileTimeUnitsPerSecond / 10000);
  return st;
}

int64_t UnixSecondsOf(int64_t units) {
  const int64_t offset = units - kFileTimeUnixEpoch;
  return offset >= 0 ? offset / kFileTimeUnitsPerSecond : -((-offset + kFileTimeUnitsPerSecond - 1) / kFileTimeUnitsPerSecond);
}

int64_t NowUnits() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return kFileTimeUnixEpoch + now.tv_sec * kFileTimeUnitsPerSecond + now.tv_nsec / 100;
}

int64_t UtcToLocalUnits(int64_t units) {
  return units + qw::LocalOffsetAtUtc(UnixSecondsOf(units)) * kFileTimeUnitsPerSecond;
}

int64_t LocalToUtcUnits(int64_t units) {
  return units - qw::LocalOffsetAtLocal(UnixSecondsOf(units)) * kFileTimeUnitsPerSecond;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool FitsFileTime(int64_t units) { return units >= 0; }

void CopyName(WCHAR* target, const char* name) {
  const std::wstring wide = qw::Utf8ToWide(name ? name : "");
  std::wcsncpy(target, wide.c_str(), 31);
  target[31] = L'\0';
}

}  // namespace

WIN_EXTERN_C_BEGIN

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(qw::ClockNowMs()); }

ULONGLONG WINAPI GetTickCount64(void) { return qw::ClockNowMs(); }

// Nanoseconds; on the platform clock while it is manual, so a test that
// advances the clock sees the counter move with it.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (qw::ClockIsManual()) {
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(qw::ClockNowMs() * 1000000);
  } else {
    lpPerformanceCount->QuadPart =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
  }
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  lpFrequency->QuadPart = 1000000000;
  return TRUE;
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) { *lpSystemTime = SystemTimeOf(NowUnits()); }

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) { *lpSystemTime = SystemTimeOf(UtcToLocalUnits(NowUnits())); }

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  *lpSystemTimeAsFileTime = qw::MakeFileTime(static_cast<uint64_t>(NowUnits()));
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (!lpSystemTime || !lpFileTime || !IsValidSystemTime(*lpSystemTime)) return Fail(ERROR_INVALID_PARAMETER);
  *lpFileTime = qw::MakeFileTime(static_cast<uint64_t>(UnitsOf(*lpSystemTime)));
  return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime) return Fail(ERROR_INVALID_PARAMETER);
  const auto units = static_cast<int64_t>(qw::FileTimeValue(*lpFileTime));
  if (!FitsFileTime(units)) return Fail(ERROR_INVALID_PARAMETER);
  *lpSystemTime = SystemTimeOf(units);
  return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  const auto units = static_cast<int64_t>(qw::FileTimeValue(*lpFileTime));
  if (!FitsFileTime(units)) return Fail(ERROR_INVALID_PARAMETER);
  *lpLocalFileTime = qw::MakeFileTime(static_cast<uint64_t>(UtcToLocalUnits(units)));
  return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  const auto units = static_cast<int64_t>(qw::FileTimeValue(*lpLocalFileTime));
  if (!FitsFileTime(units)) return Fail(ERROR_INVALID_PARAMETER);
  *lpFileTime = qw::MakeFileTime(static_cast<uint64_t>(LocalToUtcUnits(units)));
  return TRUE;
}

// With a time zone given, its standard bias applies; daylight rules of a
// given zone are not followed.
BOOL WINAPI SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                            const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime) {
  if (!lpUniversalTime || !lpLocalTime || !IsValidSystemTime(*lpUniversalTime)) return Fail(ERROR_INVALID_PARAMETER);
  const int64_t units = UnitsOf(*lpUniversalTime);
  *lpLocalTime = SystemTimeOf(lpTimeZoneInformation ? units - lpTimeZoneInformation->Bias * kUnitsPerMinute
                                                    : UtcToLocalUnits(units));
  return TRUE;
}

BOOL WINAPI TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                            const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime) {
  if (!lpLocalTime || !lpUniversalTime || !IsValidSystemTime(*lpLocalTime)) return Fail(ERROR_INVALID_PARAMETER);
  const int64_t units = UnitsOf(*lpLocalTime);
  *lpUniversalTime = SystemTimeOf(lpTimeZoneInformation ? units + lpTimeZoneInformation->Bias * kUnitsPerMinute
                                                        : LocalToUtcUnits(units));
  return TRUE;
}

BOOL WINAPI FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime) {
  SYSTEMTIME st;
  if (!lpFileTime || !lpFatDate || !lpFatTime || !FileTimeToSystemTime(lpFileTime, &st) || st.wYear < 1980 ||
      st.wYear > 2107) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  *lpFatDate = static_cast<WORD>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
  *lpFatTime = static_cast<WORD>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
  return TRUE;
}

BOOL WINAPI DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(1980 + (wFatDate >> 9));
  st.wMonth = static_cast<WORD>((wFatDate >> 5) & 0x0F);
  st.wDay = static_cast<WORD>(wFatDate & 0x1F);
  st.wHour = static_cast<WORD>(wFatTime >> 11);
  st.wMinute = static_cast<WORD>((wFatTime >> 5) & 0x3F);
  st.wSecond = static_cast<WORD>((wFatTime & 0x1F) * 2);
  return SystemTimeToFileTime(&st, lpFileTime);
}

LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  const uint64_t a = qw::FileTimeValue(*lpFileTime1);
  const uint64_t b = qw::FileTimeValue(*lpFileTime2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Bias and names of the TZ setting; the transition dates are left empty.
DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) {
  ::tzset();
  const time_t now = ::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  const int64_t year = local.tm_year + 1900;
  const int64_t january = qw::DaysFromCivil(year, 1, 1) * 86400;
  const int64_t july = qw::DaysFromCivil(year, 7, 1) * 86400;
  const int64_t offsetJanuary = qw::LocalOffsetAtUtc(january);
  const int64_t offsetJuly = qw::LocalOffsetAtUtc(july);
  const int64_t standard = offsetJanuary < offsetJuly ? offsetJanuary : offsetJuly;
  const int64_t daylight = offsetJanuary < offsetJuly ? offsetJuly : offsetJanuary;
  std::memset(lpTimeZoneInformation, 0, sizeof(*lpTimeZoneInformation));
  lpTimeZoneInformation->Bias = static_cast<LONG>(-standard / 60);
  lpTimeZoneInformation->DaylightBias = static_cast<LONG>(-(daylight - standard) / 60);
  CopyName(lpTimeZoneInformation->StandardName, tzname[0]);
  CopyName(lpTimeZoneInformation->DaylightName, tzname[1]);
  if (standard == daylight) return TIME_ZONE_ID_UNKNOWN;
  return local.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

WIN_EXTERN_C_END
