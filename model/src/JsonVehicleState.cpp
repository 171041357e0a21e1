#include "JsonVehicleState.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "UnitText.h"

namespace {

double Number(const rapidjson::Value& object, const char* name) {
  auto member = object.FindMember(name);
  if (member == object.MemberEnd() || !member->value.IsNumber()) return 0;
  return member->value.GetDouble();
}

uint32_t Scaled(const rapidjson::Value& object, const char* name, double factor) {
  const double value = Number(object, name) * factor;
  return value <= 0 ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(value));
}

void SetBits(uint32_t& word, int shift, int width, uint32_t value) {
  const uint32_t mask = ((1u << width) - 1u) << shift;
  word = (word & ~mask) | ((value << shift) & mask);
}

void ReadDateTime(const rapidjson::Value& state, _GPSVehicleGps* gps) {
  auto member = state.FindMember("dateTime");
  if (member == state.MemberEnd() || !member->value.IsString()) return;
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const std::string text(member->value.GetString(), strnlen(member->value.GetString(), 63));
  if (sscanf(text.c_str(), "%04u-%02u-%02u %02u:%02u:%02u", &year, &month, &day, &hour, &minute, &second) != 6) return;
  tagPackedTime time = {};
  time.SetYear(year);
  time.SetMonth(month);
  time.SetDay(day);
  time.SetHour(hour);
  time.SetMinute(minute);
  time.SetSecond(second);
  gps->Time = time;
}

void ReadIndexedGroup(const rapidjson::Value& state, const char* group, const char* pattern,
                      const std::function<void(int, double)>& store) {
  auto member = state.FindMember(group);
  if (member == state.MemberEnd() || !member->value.IsObject()) return;
  for (int n = 0; n < 4; ++n) {
    char name[16];
    snprintf(name, sizeof(name), pattern, n);
    if (member->value.HasMember(name)) store(n, Number(member->value, name));
  }
}

void ReadLocation(const rapidjson::Value& state, _GPSVehicleGps* gps) {
  auto member = state.FindMember("loc");
  if (member == state.MemberEnd() || !member->value.IsObject()) return;
  gps->nLongitude = static_cast<int32_t>(Number(member->value, "lng") * 1000000);
  gps->nLatitude = static_cast<int32_t>(Number(member->value, "lat") * 1000000);
}

void ReadState(const rapidjson::Value& state, _GPSVehicleGps* gps) {
  ReadDateTime(state, gps);
  uint32_t speedFuel = 0;
  SetBits(speedFuel, 0, 14, Scaled(state, "speed", 10));
  SetBits(speedFuel, 14, 18, Scaled(state, "fuel", 100));
  gps->uSpeedFuel = speedFuel;
  gps->uMileage = Scaled(state, "mileage", 1000);
  SetBits(gps->uHeading, 0, 9, Scaled(state, "angle", 1));
  SetBits(gps->uHeading, 9, 3, Scaled(state, "mapType", 1));
  SetBits(gps->uHeading, 12, 4, Scaled(state, "networkType", 1));
  SetBits(gps->uHeading, 16, 14, Scaled(state, "odometerReadings", 10));
  SetBits(gps->uHeading, 30, 2, Scaled(state, "devChnType", 1));
  ReadIndexedGroup(state, "qorviStatus", "status%d",
                   [gps](int n, double value) { gps->nStatus[n] = static_cast<int32_t>(static_cast<int64_t>(value)); });
  ReadIndexedGroup(state, "qorviTempSensors", "sensor%d",
                   [gps](int n, double value) { gps->sTempSensor[n] = static_cast<int16_t>(value); });
  ReadLocation(state, gps);
  gps->nAltitude = static_cast<int32_t>(Number(state, "altitude"));
  gps->nParkTime = static_cast<int32_t>(Number(state, "parkingTime"));
  gps->usObdRpm = static_cast<uint16_t>(Scaled(state, "obdRpm", 1));
  gps->usObdSpeed = static_cast<uint16_t>(Scaled(state, "obdSpeed", 1));
  SetBits(gps->uLinkWord, 4, 10, Scaled(state, "dataContent", 1));
}

void ReadStateEx(const rapidjson::Value& stateEx, _GPSVehicleGps* gps) {
  if (stateEx.HasMember("nGPSSatelliteCount")) SetBits(gps->uLinkWord, 4, 10, Scaled(stateEx, "nGPSSatelliteCount", 1));
  SetBits(gps->uLinkWord, 22, 10, Scaled(stateEx, "GpsHDOP", 100));
}

}  // namespace

bool ReadJsonVehicleStates(const rapidjson::Value& element, _GPSVehicleGps* gps) {
  if (!element.IsObject()) return false;
  auto state = element.FindMember("state");
  auto stateEx = element.FindMember("stateEx");
  const bool hasState = state != element.MemberEnd();
  const bool hasStateEx = stateEx != element.MemberEnd();
  if (hasState && state->value.IsObject()) ReadState(state->value, gps);
  if (hasStateEx && stateEx->value.IsObject()) ReadStateEx(stateEx->value, gps);
  return hasState || hasStateEx;
}
