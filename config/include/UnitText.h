// Texts of measurements: speed, distance and mileage in the user's unit,
// fuel, engine data, temperatures, coordinates, heading, positions, dates,
// durations and sizes, and the packed date-time conversions the lists need.
// Every function returns a new text (empty where nothing applies) and never
// fails. Numbers are printed in the C locale.
#pragma once

#include <afx.h>

#include "PackedTime.h"

// The 104-byte GPS state record of one device; read here by field offset.
struct _GPSVehicleState;

CString FormatSpeed(float kmh);
CString GetSpeedText(const _GPSVehicleState& state);
CString GetSpeedDirectionText(const _GPSVehicleState& state);
CString FormatDistance(double km, bool withUnit);
CString GetMileageText(const _GPSVehicleState& state);
CString GetFuelText(const int* hundredths);
CString FormatRpmSpeed(const _GPSVehicleState& state);

int GetDirectionSector(int heading);
CString GetDirectionName(int heading);
CString GetDirectionText(const _GPSVehicleState& state);

CString FormatLongitude(const int* microDegrees);
CString FormatLatitude(const int* microDegrees);
CString GetLongitudeText(const _GPSVehicleState& state);
CString GetLatitudeText(const _GPSVehicleState& state);
bool IsGpsValid(const _GPSVehicleState& state);
bool IsStatusBit18Set(const _GPSVehicleState& state);
CString GetPositionText(const _GPSVehicleState& state);
int ParseMicroDegrees(const char* text);

CString FormatSystemTime(const SYSTEMTIME& time);
CString FormatDashedDate(int a, int b, int c);
CString FormatSystemTimeShort(const SYSTEMTIME& time);
CString FormatSeconds(int seconds);
CString FormatMegabytes(int bytes);
bool IsPlausibleMove(double distance, int seconds);

int ComparePackedTime(const tagPackedTime& a, const tagPackedTime& b);
SYSTEMTIME PackedTimeToSystemTime(const tagPackedTime& packed);
void PackedTimeToFields(const tagPackedTime& packed, SYSTEMTIME& time);
void SystemTimeToPacked(const SYSTEMTIME& time, tagPackedTime& packed);
bool ParsePackedTime(const CString& text, tagPackedTime& packed);

// 0 Celsius, 1 Fahrenheit; other values leave the unit as it is.
void SetTemperatureUnit(int unit);
int GetTemperatureUnit();
// A temperature in tenths of a degree Celsius, in the current unit.
CString FormatTemperature(int16_t raw);
