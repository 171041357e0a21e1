// Readers that turn the server's JSON objects into the fixed records of
// GpsRecords.h. Members are read by exact name; an integer counts only when it
// fits 32 bits, reals are scaled and truncated, texts are cut to their field
// and always end with a zero byte. Callers hand in cleared records.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

#include "DevListVehicleReader.h"
#include "GpsRecords.h"
#include "JsonRepair.h"

namespace gpsjson {

// Integer member: 0 when absent, not a number, fractional or beyond 32 bits.
int Int(const rapidjson::Value& object, const char* name);
// Real member: 0.0 when absent or not a number.
double Real(const rapidjson::Value& object, const char* name);
// String member, "" when absent or not a string.
std::string Text(const rapidjson::Value& object, const char* name);
// Number of elements of an array member, 0 when absent or not an array.
int ArraySize(const rapidjson::Value& object, const char* name);
// Copies a string member into a field of `size` bytes: at most `limit` bytes,
// the rest zero. Absent or non-string members leave the field unchanged.
void ReadText(const rapidjson::Value& object, const char* name, char* field, size_t size, size_t limit);
// The first `slots` strings of an array member into 16-byte slots.
void ReadNameList(const rapidjson::Value& object, const char* name, char (*slotsOut)[16], int slots);
// Copies `text` into a field of `size` bytes, at most `limit` bytes, zero-padded.
void CopyText(char* field, size_t size, const char* text, size_t limit);

}  // namespace gpsjson

// The "state" members into a GPS state (packed time onwards).
bool ReadJsonVehicleState(const rapidjson::Value& state, _GPSVehicleGps* gps);
// HDOP and satellite count of the "stateEx" object.
bool ReadJsonVehicleStateEx(const rapidjson::Value& stateEx, _GPSVehicleGps* gps);
// "state" then "stateEx" of an object; true when either is present.
bool ReadJsonVehicleStates(const rapidjson::Value& object, _GPSVehicleState* state);
void ReadJsonAlarmInfo(const rapidjson::Value& alarm, _GPSVehicleAlarm* record);
// The push's "data" object: its own members as a state, then the first of
// its "alarms". False without "alarms".
bool ReadJsonVehicleAlarm(const rapidjson::Value& data, _GPSVehicleAlarm* record);
// A device element the reader has parsed; false, the record untouched, without
// "id", "idno" and "name".
bool ReadJsonVehicleInfo(const CDevListVehicleReader& element, _GPSVehicleInfo* record);
// An object of a device element's "devs", a device of the vehicle read from
// that element; false, the record untouched, without a text "idno".
bool ReadJsonVehicleDevice(const CDevListVehicleReader::Device& device, const _GPSVehicleInfo& vehicle,
                           _GPSDeviceInfo* record);
bool ReadJsonVehicleInfoChange(const rapidjson::Value& object, _GPSVehicleInfoChange* record);
bool ReadJsonGroupInfo(const rapidjson::Value& object, _GPSGroupInfo* record);
