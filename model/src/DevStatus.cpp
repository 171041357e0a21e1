#include "DevStatus.h"

#include <ATLComTime.h>
#include <windows.h>

#include <cstring>

#include "GpsStateRules.h"
#include "UnitText.h"
#include "TimeHelpers.h"
#include "xDateTime.h"

namespace {

constexpr uint32_t kSpeedMask = 0x3FFF;
constexpr uint32_t kHeadingKeptByPosition = 0x1FF | 0xF000;
constexpr int kSecondsPerDay = 86400;
constexpr int kExpiringDays = 8;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Month by month; a day the target month lacks becomes its last day.
void AddMonths(SYSTEMTIME& time, int months) {
  for (int i = 0; i < months; ++i) {
    if (++time.wMonth > 12) {
      time.wMonth = 1;
      ++time.wYear;
    }
  }
  const int last = DaysInMonth(time.wYear, time.wMonth);
  if (time.wDay > last) time.wDay = static_cast<WORD>(last);
}

void AddDays(SYSTEMTIME& time, int days) {
  COleDateTime date(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
  date += COleDateTimeSpan(days, 0, 0, 0);
  date.GetAsSystemTime(time);
}

}  // namespace

CDevStatus::CDevStatus() { memset(&m_State, 0, sizeof(m_State)); }

CDevStatus::~CDevStatus() = default;

int CDevStatus::Update(const _GPSVehicleState* state, int checkNewer) {
  if (state == nullptr) return 0;
  if (m_nFirstUpdate) {
    m_nFirstUpdate = 0;
  } else if (checkNewer && ComparePackedTime(state->Gps.Time, m_State.Gps.Time) != 1) {
    return 0;
  }
  Take(*state);
  m_nUpdated = 1;
  return 1;
}

void CDevStatus::Take(const _GPSVehicleState& state) {
  if (GpsStateRules::IsPositionOnly(state.Gps)) {
    MergePosition(state);
  } else {
    memcpy(&m_State, &state, sizeof(state));
  }
}

void CDevStatus::MergePosition(const _GPSVehicleState& state) {
  _GPSVehicleGps& held = m_State.Gps;
  const _GPSVehicleGps& gps = state.Gps;
  memcpy(m_State.szDevIDNO, state.szDevIDNO, sizeof(m_State.szDevIDNO));
  held.Time = gps.Time;
  held.nStatus[0] = gps.nStatus[0];
  held.uSpeedFuel = (held.uSpeedFuel & ~kSpeedMask) | (gps.uSpeedFuel & kSpeedMask);
  held.uHeading = (held.uHeading & ~kHeadingKeptByPosition) | (gps.uHeading & kHeadingKeptByPosition);
  held.nLongitude = gps.nLongitude;
  held.nLatitude = gps.nLatitude;
  held.uPosExtra[0] = gps.uPosExtra[0];
  held.uPosExtra[1] = gps.uPosExtra[1];
}

_GPSVehicleState* CDevStatus::GetState() { return &m_State; }

int CDevStatus::IsEmpty() {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&m_State);
  for (size_t i = 36; i < sizeof(_GPSVehicleState); ++i) {
    if (bytes[i] != 0) return 0;
  }
  return 1;
}

int CDevStatus::IsValid() {
  if (IsEmpty()) return 0;
  return m_State.Gps.Time.YearField() != 0 && m_State.Gps.Time.Month() != 0;
}

int CDevStatus::IsUpdated() { return m_nUpdated; }

void CDevStatus::ClearUpdated() { m_nUpdated = 0; }

int CDevStatus::GetPayState() const { return m_nPayState; }

void CDevStatus::GetPayStateDays(int* state, int* days) const {
  if (state != nullptr) *state = m_nPayState;
  if (days != nullptr) *days = m_nPayDays;
}

int CDevStatus::IsPayExpired() const { return m_nPayState == PAY_EXPIRED; }

void CDevStatus::UpdatePayState(const _GPSVehicleInfo& info) {
  if (info.ucPayEnable != 1) {
    m_nPayState = PAY_NORMAL;
    return;
  }
  SYSTEMTIME end = {};
  TimeToSystemTime(end, info.nPayBegin);
  AddMonths(end, info.cPayMonth);
  AddDays(end, info.cPayDelayDay);
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  now.wMilliseconds = 0;  // whole seconds, as the period's end has
  const int seconds = static_cast<int>(SystemTimeDiffSeconds(end, now));
  int days = seconds / kSecondsPerDay;
  if (seconds > 0) ++days;
  if (seconds < 0) --days;
  m_nPayDays = days;
  m_nPayState = days < 0 ? PAY_EXPIRED : days < kExpiringDays ? PAY_EXPIRING : PAY_NORMAL;
}
