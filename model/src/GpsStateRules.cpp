#include "GpsStateRules.h"

#include "RecordText.h"
#include "TimeHelpers.h"

namespace GpsStateRules {

namespace {

constexpr int kTextNoFix = 20085;
constexpr uint32_t kNetworkTypeMask = 0xF000;
constexpr uint32_t kPositionOnly = 0x9000;

CString FormatMicroDegrees(int value) {
  CString text;
  text.Format(L"%f", value / 1000000.0);
  return text;
}

}  // namespace

int CompareTime(const tagPackedTime& a, const tagPackedTime& b) {
  const unsigned fieldsA[] = {a.YearField(), a.Month(), a.Day(), a.Hour(), a.Minute(), a.Second()};
  const unsigned fieldsB[] = {b.YearField(), b.Month(), b.Day(), b.Hour(), b.Minute(), b.Second()};
  for (int i = 0; i < 6; ++i) {
    if (fieldsA[i] != fieldsB[i]) return fieldsA[i] > fieldsB[i] ? 1 : -1;
  }
  return 0;
}

SYSTEMTIME ToSystemTime(const tagPackedTime& time) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(time.YearField() + 2000);
  st.wMonth = static_cast<WORD>(time.Month());
  st.wDay = static_cast<WORD>(time.Day());
  st.wHour = static_cast<WORD>(time.Hour());
  st.wMinute = static_cast<WORD>(time.Minute());
  st.wSecond = static_cast<WORD>(time.Second());
  return st;
}

int64_t SecondsSince(const tagPackedTime& time) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  return SystemTimeToTime(now) - SystemTimeToTime(ToSystemTime(time));
}

bool IsGpsValid(const _GPSVehicleGps& gps) {
  return (gps.nStatus[0] & 1) != 0 && gps.nLongitude != 0 && gps.nLatitude != 0;
}

bool IsStatusBit18Set(const _GPSVehicleGps& gps) { return (gps.nStatus[1] >> 18) & 1; }

bool IsPositionUsable(const _GPSVehicleGps& gps) { return IsGpsValid(gps) && !IsStatusBit18Set(gps); }

bool IsPositionOnly(const _GPSVehicleGps& gps) { return (gps.uHeading & kNetworkTypeMask) == kPositionOnly; }

CString FormatPosition(const _GPSVehicleGps& gps) {
  const bool showCoordinates = (gps.nStatus[0] & 1) != 0 || IsStatusBit18Set(gps);
  CString lat = showCoordinates ? FormatMicroDegrees(gps.nLatitude) : CString();
  CString lng = showCoordinates ? FormatMicroDegrees(gps.nLongitude) : CString();
  if (IsGpsValid(gps)) return lat + L", " + lng;
  CString text = LangText(kTextNoFix);
  if (!lat.IsEmpty() && !lng.IsEmpty()) text += L"(" + lat + L", " + lng + L")";
  return text;
}

}  // namespace GpsStateRules
