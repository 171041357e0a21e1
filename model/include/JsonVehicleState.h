// Readers of the "state" and "stateEx" members of one element of a server
// status list into a GPS state record after its IDNO.
#pragma once

#include <rapidjson/document.h>

#include "GpsRecords.h"

// True when the element has "state" or "stateEx". Absent members write zero,
// except "dateTime", "loc", the status words and the temperatures, which keep
// what the record held.
bool ReadJsonVehicleStates(const rapidjson::Value& element, _GPSVehicleGps* gps);
