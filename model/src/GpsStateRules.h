// Small rules over the GPS part of a state that the model's classes share:
// age, fix validity and the position text.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include "GpsRecords.h"

namespace GpsStateRules {

// Seconds from the packed local time to the local time now.
int64_t SecondsSince(const tagPackedTime& time);

bool IsGpsValid(const _GPSVehicleGps& gps);
bool IsStatusBit18Set(const _GPSVehicleGps& gps);
bool IsPositionUsable(const _GPSVehicleGps& gps);
bool IsPositionOnly(const _GPSVehicleGps& gps);
CString FormatPosition(const _GPSVehicleGps& gps);

}  // namespace GpsStateRules
