// Readers of the "state" and "stateEx" members of one element of a server
// status list into a GPS state record after its IDNO.
#pragma once

#include <rapidjson/document.h>

#include "GpsRecords.h"

// True when the element has "state" or "stateEx". Absent members write zero,
// except "dateTime", "loc", the status words and the temperatures, which keep
// what the record held.
bool ReadJsonVehicleStates(const rapidjson::Value& element, _GPSVehicleGps* gps);
// Parses a JSON text, skipping a UTF-8 byte-order mark; a text nested too
// deeply is refused and logged.
bool ParseJsonText(const char* text, size_t length, rapidjson::Document& document);
