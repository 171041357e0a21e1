#include "JsonVehicleState.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "CheckedNumber.h"
#include "LogWriter.h"
#include "UnitText.h"

namespace {

// Status replies nest a few levels; anything much deeper is not a reply.
constexpr int kMaxJsonDepth = 64;
constexpr int kLogLevelEvent = 2;

double Number(const rapidjson::Value& object, const char* name) {
  auto member = object.FindMember(name);
  if (member == object.MemberEnd() || !member->value.IsNumber()) return 0;
  return member->value.GetDouble();
}

uint32_t Scaled(const rapidjson::Value& object, const char* name, double factor) {
  return static_cast<uint32_t>(TruncatedOrZero<uint64_t>(Number(object, name) * factor));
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
  gps->nLongitude = TruncatedOrZero<int32_t>(Number(member->value, "lng") * 1000000);
  gps->nLatitude = TruncatedOrZero<int32_t>(Number(member->value, "lat") * 1000000);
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
                   [gps](int n, double value) { gps->nStatus[n] = static_cast<int32_t>(TruncatedOrZero<int64_t>(value)); });
  ReadIndexedGroup(state, "qorviTempSensors", "sensor%d",
                   [gps](int n, double value) { gps->sTempSensor[n] = TruncatedOrZero<int16_t>(value); });
  ReadLocation(state, gps);
  gps->nAltitude = TruncatedOrZero<int32_t>(Number(state, "altitude"));
  gps->nParkTime = TruncatedOrZero<int32_t>(Number(state, "parkingTime"));
  gps->usObdRpm = static_cast<uint16_t>(Scaled(state, "obdRpm", 1));
  gps->usObdSpeed = static_cast<uint16_t>(Scaled(state, "obdSpeed", 1));
  SetBits(gps->uLinkWord, 4, 10, Scaled(state, "dataContent", 1));
}

void ReadStateEx(const rapidjson::Value& stateEx, _GPSVehicleGps* gps) {
  if (stateEx.HasMember("nGPSSatelliteCount")) SetBits(gps->uLinkWord, 4, 10, Scaled(stateEx, "nGPSSatelliteCount", 1));
  SetBits(gps->uLinkWord, 22, 10, Scaled(stateEx, "GpsHDOP", 100));
}

// Builds the document from the reader's events and refuses texts nested deeper
// than kMaxJsonDepth, so no reply can exhaust memory or a later recursive walk.
class DepthLimitedHandler {
 public:
  explicit DepthLimitedHandler(rapidjson::Document& document) : document_(document) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool b) { return document_.Bool(b); }
  bool Int(int i) { return document_.Int(i); }
  bool Uint(unsigned i) { return document_.Uint(i); }
  bool Int64(int64_t i) { return document_.Int64(i); }
  bool Uint64(uint64_t i) { return document_.Uint64(i); }
  bool Double(double d) { return document_.Double(d); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
    return document_.RawNumber(text, length, copy);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) { return document_.String(text, length, copy); }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
  bool StartObject() { return Enter() && document_.StartObject(); }
  bool EndObject(rapidjson::SizeType count) { return Leave() && document_.EndObject(count); }
  bool StartArray() { return Enter() && document_.StartArray(); }
  bool EndArray(rapidjson::SizeType count) { return Leave() && document_.EndArray(count); }

  bool TooDeep() const { return tooDeep_; }

 private:
  bool Enter() {
    tooDeep_ = ++depth_ > kMaxJsonDepth;
    return !tooDeep_;
  }
  bool Leave() {
    --depth_;
    return true;
  }

  rapidjson::Document& document_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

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

bool ParseJsonText(const char* text, size_t length, rapidjson::Document& document) {
  if (text == nullptr) return false;
  if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    text += 3;
    length -= 3;
  }
  bool parsed = false;
  bool tooDeep = false;
  auto generator = [&](rapidjson::Document& target) {
    DepthLimitedHandler handler(target);
    rapidjson::MemoryStream stream(text, length);
    rapidjson::Reader reader;
    parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler).IsError();
    tooDeep = handler.TooDeep();
    return parsed;
  };
  document.Populate(generator);
  if (tooDeep) CLogWriter::GetInstance()->LogA(kLogLevelEvent, "JSON text nested too deeply; refused.");
  return parsed;
}
