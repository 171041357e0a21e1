// Small rules over a GPS state that the model's classes share: time order,
// fix validity and the position text.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include "GpsRecords.h"

namespace GpsStateRules {

// 1 when a is later, -1 when b is later, 0 when equal (field by field).
int CompareTime(const tagPackedTime& a, const tagPackedTime& b);
SYSTEMTIME ToSystemTime(const tagPackedTime& time);
// Seconds from the packed local time to the local time now.
int64_t SecondsSince(const tagPackedTime& time);

bool IsGpsValid(const _GPSVehicleGps& gps);
bool IsStatusBit18Set(const _GPSVehicleGps& gps);
bool IsPositionUsable(const _GPSVehicleGps& gps);
bool IsPositionOnly(const _GPSVehicleGps& gps);
CString FormatPosition(const _GPSVehicleGps& gps);

}  // namespace GpsStateRules
