/*
 * Turns the raw fields of a GPS state record, along with plain numbers and times, into display
 * texts, and parses some texts back. Field reads the record as bytes at fixed offsets; bits in its
 * status words then decide whether direction and coordinates are shown, left empty or replaced by
 * a localized text. Speeds and distances follow the unit in the settings store, while temperatures
 * follow an atomic unit kept here. Packed times are copied to and from SYSTEMTIME field by field.
 */
#include "UnitText.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CheckedNumber.h"
#include "ConfigSelvoINI.h"
#include "Language.h"

namespace {

// Offsets in the GPS state record.
constexpr size_t kSpeedWordOffset = 36;
constexpr size_t kMileageOffset = 40;
constexpr size_t kHeadingWordOffset = 44;
constexpr size_t kStatus1Offset = 48;
constexpr size_t kStatus2Offset = 52;
constexpr size_t kLongitudeOffset = 72;
constexpr size_t kLatitudeOffset = 76;
constexpr size_t kEngineSpeedOffset = 96;
constexpr size_t kObdSpeedOffset = 98;

constexpr double kKmPerMile = 1.6093;
constexpr double kKmPerNauticalMile = 1.852;

// 0 is Celsius and 1 Fahrenheit; atomic so that threads may read and set it without a lock.
std::atomic<int> g_nTemperatureUnit{0};

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// The offset plus the size of T must stay inside the record.
template <class T>
T Field(const _GPSVehicleState& state, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&state) + offset, sizeof(value));
  return value;
}

// Arguments travel through C varargs unchecked, so they must match the format exactly; strings go
// in as GetString() pointers.
CString Formatted(LPCTSTR format, ...) {
  va_list args;
  va_start(args, format);
  CString text;
  text.FormatV(format, args);
  va_end(args);
  return text;
}

// A speed is converted in double precision and shown rounded to single.
double SingleOf(double value) { return static_cast<float>(value); }

int SpeedUnit() { return CConfigSelvoINI::GetInstance()->GetSpeedUnit(); }

}  // namespace

// 100 km/h reads "62.14 mp/h" under unit 1 and "54.00 kn" under unit 2. An unknown unit gives an
// empty text.
CString FormatSpeed(float kmh) {
  switch (SpeedUnit()) {
    case 0:
      return Formatted(L"%0.2f %s", static_cast<double>(kmh), L"km/h");
    case 1:
      return Formatted(L"%0.2f %s", SingleOf(kmh / kKmPerMile), L"mp/h");
    case 2:
      return Formatted(L"%0.2f %s", SingleOf(kmh / kKmPerNauticalMile), L"kn");
    default:
      return CString();
  }
}

CString GetSpeedText(const _GPSVehicleState& state) {
  const uint32_t speedWord = Field<uint32_t>(state, kSpeedWordOffset);
  // The low 14 bits hold tenths of km/h, so 1005 means 100.5; the higher bits are masked off.
  return FormatSpeed(static_cast<float>(speedWord & 0x3FFFu) / 10.0f);
}

CString GetSpeedDirectionText(const _GPSVehicleState& state) {
  // Without a valid fix the speed is a bare 0 with no unit. The direction makes its own, weaker
  // check, so it can still show when a coordinate is zero.
  const CString speed = IsGpsValid(state) ? GetSpeedText(state) : CString(L"0");
  return Formatted(L"%s(%s)", speed.GetString(), GetDirectionText(state).GetString());
}

// Takes kilometres and converts by the speed unit: 10 km becomes 6.21 under unit 1 and 5.40 under
// unit 2. The unit strings begin with their own space.
CString FormatDistance(double km, bool withUnit) {
  double value = km;
  LPCTSTR unit = L"";
  switch (SpeedUnit()) {
    case 0:
      unit = L" km";
      break;
    case 1:
      value = km / kKmPerMile;
      unit = L" mp";
      break;
    case 2:
      value = km / kKmPerNauticalMile;
      unit = L" n mile";
      break;
    default:
      return CString();
  }
  CString text = Formatted(L"%0.2f", value);
  if (withUnit) text += unit;
  return text;
}

CString GetMileageText(const _GPSVehicleState& state) {
  // Dividing by 1000.0 keeps the fraction: 12340 becomes 12.34 km.
  return FormatDistance(Field<uint32_t>(state, kMileageOffset) / 1000.0, true);
}

CString GetFuelText(const int* hundredths) {
  // 4550 gives 45.50; the pointer must not be null.
  const float value = static_cast<float>(static_cast<unsigned>(*hundredths)) / 100.0f;
  return Formatted(L"%0.2f %s", static_cast<double>(value), LangText(LANG_ID(39664)).GetString());
}

CString FormatRpmSpeed(const _GPSVehicleState& state) {
  const double rpm = Field<uint16_t>(state, kEngineSpeedOffset);
  const double obdKmh = Field<uint16_t>(state, kObdSpeedOffset) / 10;
  return Formatted(L"%s(%0.2f rpm), %s(%0.2f km/h)", LangText(LANG_ID(84500)).GetString(), rpm,
                   LangText(LANG_ID(20007)).GetString(), obdKmh);
}

int GetDirectionSector(int heading) {
  if (CConfigSelvoINI::GetInstance()->IsCalibrationDirection() == 0) return heading;
  // Adding 22 centres each 45-degree sector on its direction, and the mask wraps the top back to
  // 0: 22 gives 0, 23 gives 1, and 350 gives 372 / 45 = 8, which becomes 0.
  return ((heading + 22) / 45) & 7;
}

CString GetDirectionName(int heading) {
  static constexpr int kSectorTexts[] = {LANG_ID(20077), LANG_ID(20078), LANG_ID(20079), LANG_ID(20080),
                                         LANG_ID(20081), LANG_ID(20082), LANG_ID(20083), LANG_ID(20084)};
  const int sector = GetDirectionSector(heading);
  // With calibration off the heading arrives here unchanged and serves as the sector itself, so a
  // value above 7 has no name.
  if (sector < 0 || sector > 7) return CString();
  return LangText(kSectorTexts[sector]);
}

CString GetDirectionText(const _GPSVehicleState& state) {
  if ((Field<uint32_t>(state, kStatus1Offset) & 1u) == 0) return LangText(LANG_ID(20085));
  return GetDirectionName(static_cast<int>(Field<uint32_t>(state, kHeadingWordOffset) & 0x1FFu));
}

// %f prints six decimals, just enough for millionths: 116397128 becomes "116.397128".
CString FormatLongitude(const int* microDegrees) { return Formatted(L"%f", *microDegrees / 1000000.0); }

CString FormatLatitude(const int* microDegrees) { return Formatted(L"%f", *microDegrees / 1000000.0); }

namespace {

// Weaker than IsGpsValid: bit 18 of the second status word also lets coordinates through when the
// fix bit is clear.
bool HasCoordinates(const _GPSVehicleState& state) {
  return (Field<uint32_t>(state, kStatus1Offset) & 1u) != 0 || IsStatusBit18Set(state);
}

}  // namespace

// An empty result means there are no coordinates, which GetPositionText relies on.
CString GetLongitudeText(const _GPSVehicleState& state) {
  if (!HasCoordinates(state)) return CString();
  const int value = Field<int32_t>(state, kLongitudeOffset);
  return FormatLongitude(&value);
}

CString GetLatitudeText(const _GPSVehicleState& state) {
  if (!HasCoordinates(state)) return CString();
  const int value = Field<int32_t>(state, kLatitudeOffset);
  return FormatLatitude(&value);
}

bool IsGpsValid(const _GPSVehicleState& state) {
  // A coordinate of exactly zero counts as no fix, even with the fix bit set.
  return (Field<uint32_t>(state, kStatus1Offset) & 1u) != 0 && Field<int32_t>(state, kLongitudeOffset) != 0 &&
         Field<int32_t>(state, kLatitudeOffset) != 0;
}

bool IsStatusBit18Set(const _GPSVehicleState& state) {
  return (Field<uint32_t>(state, kStatus2Offset) & (1u << 18)) != 0;
}

CString GetPositionText(const _GPSVehicleState& state) {
  const CString latitude = GetLatitudeText(state);
  const CString longitude = GetLongitudeText(state);
  if (IsGpsValid(state)) return latitude + L", " + longitude;
  CString text = LangText(LANG_ID(20085));
  // Coordinates without a valid fix are still shown, in parentheses after the localized text.
  if (!latitude.IsEmpty() && !longitude.IsEmpty()) text += L"(" + latitude + L", " + longitude + L")";
  return text;
}

// "22.5" becomes 22500000; text that does not start with a number parses as 0. The pointer must
// not be null.
int ParseMicroDegrees(const char* text) { return TruncatedOrZero<int>(std::strtod(text, nullptr) * 1000000.0); }

CString FormatSystemTime(const SYSTEMTIME& time) {
  return Formatted(L"%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                   time.wSecond);
}

CString FormatDashedDate(int a, int b, int c) { return Formatted(L"%d-%d-%d", a, b, c); }

CString FormatSystemTimeShort(const SYSTEMTIME& time) {
  return Formatted(L"%02d/%02d/%02d:%02d:%02d", time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

CString FormatSeconds(int seconds) {
  // Whole days are dropped: 90061 seconds leave 3661 and show as 01:01:01.
  const int inDay = seconds % 86400;
  return Formatted(L"%02d:%02d:%02d", inDay / 3600, inDay % 3600 / 60, inDay % 60);
}

CString FormatMegabytes(int bytes) { return Formatted(L"%.3fMB", bytes * (1.0 / 1048576.0)); }

bool IsPlausibleMove(double distance, int seconds) {
  // Guards the division below; no time or no distance passes as plausible.
  if (seconds == 0 || distance == 0) return true;
  // The limit itself fails: 120 in 2 seconds is 60 and is refused, while 119 gives 59.5 and
  // passes. The sign of the distance does not matter.
  return std::fabs(distance / seconds) < 60.0;
}

int ComparePackedTime(const tagPackedTime& a, const tagPackedTime& b) {
  // Ordered from year down to second, so the first field that differs decides.
  const unsigned left[] = {a.YearField(), a.Month(), a.Day(), a.Hour(), a.Minute(), a.Second()};
  const unsigned right[] = {b.YearField(), b.Month(), b.Day(), b.Hour(), b.Minute(), b.Second()};
  for (int i = 0; i < 6; ++i) {
    if (left[i] != right[i]) return left[i] > right[i] ? 1 : -1;
  }
  return 0;
}

SYSTEMTIME PackedTimeToSystemTime(const tagPackedTime& packed) {
  // Cleared first because PackedTimeToFields leaves the weekday and milliseconds alone.
  SYSTEMTIME time = {};
  PackedTimeToFields(packed, time);
  return time;
}

void PackedTimeToFields(const tagPackedTime& packed, SYSTEMTIME& time) {
  // The packed year counts from 2000, so 24 becomes 2024.
  time.wYear = static_cast<WORD>(packed.YearField() + 2000);
  time.wMonth = static_cast<WORD>(packed.Month());
  time.wDay = static_cast<WORD>(packed.Day());
  time.wHour = static_cast<WORD>(packed.Hour());
  time.wMinute = static_cast<WORD>(packed.Minute());
  time.wSecond = static_cast<WORD>(packed.Second());
}

void SystemTimeToPacked(const SYSTEMTIME& time, tagPackedTime& packed) {
  packed.SetYear(time.wYear);
  packed.SetMonth(time.wMonth);
  packed.SetDay(time.wDay);
  packed.SetHour(time.wHour);
  packed.SetMinute(time.wMinute);
  packed.SetSecond(time.wSecond);
}

bool ParsePackedTime(const CString& text, tagPackedTime& packed) {
  // Checks length and separators up front, since swscanf alone would also accept shorter fields.
  // The output is written only once the whole text has parsed.
  if (text.GetLength() != 19 || text[4] != L'-' || text[7] != L'-' || text[10] != L' ' || text[13] != L':' ||
      text[16] != L':') {
    return false;
  }
  unsigned fields[6] = {};
  if (swscanf(text, L"%04u-%02u-%02u %02u:%02u:%02u", &fields[0], &fields[1], &fields[2], &fields[3], &fields[4],
              &fields[5]) != 6) {
    return false;
  }
  SYSTEMTIME time = {};
  time.wYear = static_cast<WORD>(fields[0]);
  time.wMonth = static_cast<WORD>(fields[1]);
  time.wDay = static_cast<WORD>(fields[2]);
  time.wHour = static_cast<WORD>(fields[3]);
  time.wMinute = static_cast<WORD>(fields[4]);
  time.wSecond = static_cast<WORD>(fields[5]);
  SystemTimeToPacked(time, packed);
  return true;
}

void SetTemperatureUnit(int unit) {
  // Other values are ignored and the current unit stays.
  if (unit == 0 || unit == 1) g_nTemperatureUnit = unit;
}

int GetTemperatureUnit() { return g_nTemperatureUnit; }

CString FormatTemperature(int16_t raw) {
  float value = static_cast<float>(raw) / 10.0f;
  if (g_nTemperatureUnit == 0) return Formatted(L"%0.1f℃", static_cast<double>(value));
  // Raw values are tenths of a degree Celsius: 250 is 25.0 and converts to 77.0. A raw 0 skips the
  // conversion and shows as 0.0.
  if (raw != 0) value = value * 1.8f + 32.0f;
  return Formatted(L"%0.1f℉", static_cast<double>(value));
}
