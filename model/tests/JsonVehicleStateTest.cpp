#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "JsonVehicleState.h"

namespace {

_GPSVehicleGps ReadElement(const std::string& text) {
  rapidjson::Document document;
  EXPECT_TRUE(ParseJsonText(text.data(), text.size(), document)) << text;
  _GPSVehicleGps gps;
  std::memset(&gps, 0x5A, sizeof(gps));
  ReadJsonVehicleStates(document, &gps);
  return gps;
}

TEST(JsonVehicleStateTest, TextsNestedTooDeeplyAreRefused) {
  const std::string unclosed(200000, '[');
  const std::string closed = unclosed + std::string(200000, ']');
  for (const std::string* text : {&unclosed, &closed}) {
    rapidjson::Document document;
    EXPECT_FALSE(ParseJsonText(text->data(), text->size(), document));
  }
  const std::string shallow = std::string(32, '[') + std::string(32, ']');
  rapidjson::Document document;
  EXPECT_TRUE(ParseJsonText(shallow.data(), shallow.size(), document));
}

TEST(JsonVehicleStateTest, NumbersOutOfRangeReadAsZero) {
  const _GPSVehicleGps gps = ReadElement(
      R"({"state":{"loc":{"lng":1e30,"lat":-2148.0},"altitude":-3e9,"parkingTime":1e10,"mileage":1e300,)"
      R"("speed":-5,"obdRpm":1e25,"qorviStatus":{"status0":1e20,"status1":-1},)"
      R"("qorviTempSensors":{"sensor0":40000,"sensor1":-250}}})");
  EXPECT_EQ(gps.nLongitude, 0);
  EXPECT_EQ(gps.nLatitude, 0);
  EXPECT_EQ(gps.nAltitude, 0);
  EXPECT_EQ(gps.nParkTime, 0);
  EXPECT_EQ(gps.uMileage, 0u);
  EXPECT_EQ(gps.uSpeedFuel, 0u);
  EXPECT_EQ(gps.usObdRpm, 0);
  EXPECT_EQ(gps.nStatus[0], 0);
  EXPECT_EQ(gps.nStatus[1], -1);
  EXPECT_EQ(gps.sTempSensor[0], 0);
  EXPECT_EQ(gps.sTempSensor[1], -250);
}

TEST(JsonVehicleStateTest, NumbersInRangeAreTruncatedTowardZero) {
  const _GPSVehicleGps gps =
      ReadElement(R"({"state":{"loc":{"lng":113.9999999,"lat":-22.5000009},"altitude":-12.9,"parkingTime":3600.7}})");
  EXPECT_EQ(gps.nLongitude, 113999999);
  EXPECT_EQ(gps.nLatitude, -22500000);
  EXPECT_EQ(gps.nAltitude, -12);
  EXPECT_EQ(gps.nParkTime, 3600);
}

}  // namespace
