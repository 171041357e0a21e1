#include "GpsStateRules.h"

#include "Language.h"
#include "RecordText.h"
#include "TimeHelpers.h"
#include "UnitText.h"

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

int64_t SecondsSince(const tagPackedTime& time) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  return SystemTimeToTime(now) - SystemTimeToTime(PackedTimeToSystemTime(time));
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
