#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DevListVehicleReader.h"
#include "GpsJsonReaders.h"

namespace {

rapidjson::Document Json(const std::string& text) {
  rapidjson::Document document;
  EXPECT_TRUE(ParseJsonWithRepair(text.data(), text.size(), document)) << text;
  return document;
}

bool ReadVehicle(const std::string& element, _GPSVehicleInfo* record) {
  CDevListVehicleReader reader;
  EXPECT_TRUE(reader.Parse(element.data(), element.size())) << element;
  return ReadJsonVehicleInfo(reader, record);
}

_GPSVehicleState StateOf(const std::string& element) {
  _GPSVehicleState state = {};
  ReadJsonVehicleStates(Json(element), &state);
  return state;
}

TEST(GpsJsonReadersTest, StateMembersLandInTheirBits) {
  struct Case {
    const char* state;
    uint32_t _GPSVehicleGps::*word;
    uint32_t mask;
    int shift;
    uint32_t expected;
  } cases[] = {
      {"\"speed\":65.5", &_GPSVehicleGps::uSpeedFuel, 0x3FFF, 0, 655},
      {"\"fuel\":12.345", &_GPSVehicleGps::uSpeedFuel, 0x3FFFF, 14, 1234},
      {"\"mileage\":1.2345", &_GPSVehicleGps::uMileage, 0xFFFFFFFF, 0, 1234},
      {"\"mileage\":-3", &_GPSVehicleGps::uMileage, 0xFFFFFFFF, 0, 0},
      {"\"mileage\":1e300", &_GPSVehicleGps::uMileage, 0xFFFFFFFF, 0, 0},
      {"\"angle\":270", &_GPSVehicleGps::uHeading, 0x1FF, 0, 270},
      {"\"angle\":90.5", &_GPSVehicleGps::uHeading, 0x1FF, 0, 0},
      {"\"mapType\":5", &_GPSVehicleGps::uHeading, 0x7, 9, 5},
      {"\"networkType\":9", &_GPSVehicleGps::uHeading, 0xF, 12, 9},
      {"\"odometerReadings\":12.34", &_GPSVehicleGps::uHeading, 0x3FFF, 16, 123},
      {"\"devChnType\":2", &_GPSVehicleGps::uHeading, 0x3, 30, 2},
      {"\"dataContent\":7", &_GPSVehicleGps::uLinkWord, 0x3FF, 4, 7},
  };
  for (const Case& c : cases) {
    const _GPSVehicleState state = StateOf(std::string("{\"state\":{") + c.state + "}}");
    EXPECT_EQ(c.expected, ((state.Gps.*c.word) >> c.shift) & c.mask) << c.state;
  }
}

TEST(GpsJsonReadersTest, StateIntegersLocationGroupsAndTime) {
  const _GPSVehicleState state = StateOf(
      "{\"state\":{\"altitude\":4294967296,\"parkingTime\":-20,\"obdRpm\":70000,"
      "\"loc\":{\"lng\":113.5,\"lat\":-22.25},\"qorviStatus\":{\"status0\":1,\"status3\":-2},"
      "\"qorviTempSensors\":{\"sensor1\":-15},\"dateTime\":\"2024-05-06 07:08:09\"}}");
  EXPECT_EQ(0, state.Gps.nAltitude) << "an integer beyond 32 bits gives 0";
  EXPECT_EQ(-20, state.Gps.nParkTime);
  EXPECT_EQ(70000 & 0xFFFF, state.Gps.usObdRpm);
  EXPECT_EQ(113500000, state.Gps.nLongitude);
  EXPECT_EQ(-22250000, state.Gps.nLatitude);
  EXPECT_EQ(1, state.Gps.nStatus[0]);
  EXPECT_EQ(0, state.Gps.nStatus[1]);
  EXPECT_EQ(-2, state.Gps.nStatus[3]);
  EXPECT_EQ(-15, state.Gps.sTempSensor[1]);
  EXPECT_EQ(24u, state.Gps.Time.YearField());
  EXPECT_EQ(9u, state.Gps.Time.Second());
}

TEST(GpsJsonReadersTest, StateExSatellitesOverrideDataContent) {
  const _GPSVehicleState both =
      StateOf("{\"stateEx\":{\"nGPSSatelliteCount\":11,\"GpsHDOP\":1.25},\"state\":{\"dataContent\":3}}");
  EXPECT_EQ(11u, (both.Gps.uLinkWord >> 4) & 0x3FF);
  EXPECT_EQ(125u, both.Gps.uLinkWord >> 22);
  const _GPSVehicleState noCount = StateOf("{\"stateEx\":{},\"state\":{\"dataContent\":3}}");
  EXPECT_EQ(3u, (noCount.Gps.uLinkWord >> 4) & 0x3FF);

  _GPSVehicleState state = {};
  EXPECT_FALSE(ReadJsonVehicleStates(Json("{\"online\":1}"), &state));
  EXPECT_TRUE(ReadJsonVehicleStates(Json("{\"state\":5}"), &state)) << "present, though it adds nothing";
}

TEST(GpsJsonReadersTest, VehicleObject) {
  const std::string names14 =
      "[\"c1\",\"c2\",\"c3\",\"c4\",\"c5\",\"c6\",\"c7\",\"c8\",\"c9\",\"c10\",\"c11\",\"c12\",\"c13\",\"c14\"]";
  _GPSVehicleInfo info;
  memset(&info, 0x5A, sizeof(info));
  memset(&info, 0, sizeof(info));
  ASSERT_TRUE(ReadVehicle(
      "{\"id\":7,\"idno\":\"" + std::string(40, 'I') + "\",\"name\":\"bus\",\"lat\":22.5,\"lng\":113500000,"
      "\"remark\":\"" + std::string(200, 'r') + "\",\"driver_name\":\"d\",\"channel_count\":3,"
      "\"mdvr\":{\"channel_names\":" + names14 + ",\"io_names\":[1,\"io2\"]}}",
      &info));
  EXPECT_EQ(7, info.nID);
  EXPECT_EQ(31u, strlen(info.szIDNO));
  EXPECT_EQ(93u, strlen(info.szRemark));
  EXPECT_EQ(0, info.nMapLat) << "vehicle records take integer micro-degrees";
  EXPECT_EQ(113500000, info.nMapLng);
  EXPECT_EQ(14, info.ucChnCount);
  EXPECT_STREQ("c12", info.szChnName[11]);
  EXPECT_EQ(0, info.szChnName[12][0]);
  EXPECT_EQ(2, info.ucIoCount);
  EXPECT_EQ(0, info.szIoName[0][0]) << "a name that is not a string leaves its slot";
  EXPECT_STREQ("io2", info.szIoName[1]);
  EXPECT_STREQ("d", info.szDriverName);

  _GPSVehicleInfo plain = {};
  ASSERT_TRUE(ReadVehicle("{\"id\":1,\"idno\":\"a\",\"name\":\"b\",\"driver_name\":\"d\",\"channel_count\":3}", &plain));
  EXPECT_EQ(0, plain.szDriverName[0]) << "without mdvr the record ends with reserve";
  EXPECT_EQ(3, plain.ucChnCount);

  _GPSVehicleInfo notObject = {};
  ASSERT_TRUE(ReadVehicle("{\"id\":1,\"idno\":\"a\",\"name\":\"b\",\"channel_count\":3,\"mdvr\":1}", &notObject));
  EXPECT_EQ(0, notObject.ucChnCount);

  for (const char* missing : {"{\"idno\":\"a\",\"name\":\"b\"}", "{\"id\":1,\"name\":\"b\"}", "{\"id\":1,\"idno\":\"a\"}",
                              "[]"}) {
    _GPSVehicleInfo skipped = {};
    EXPECT_FALSE(ReadVehicle(missing, &skipped)) << missing;
  }
}

// A member named twice counts with its first value, also in an object of
// more members than a vehicle has; names of one length and one beginning are
// told apart.
TEST(GpsJsonReadersTest, VehicleMembersAreFoundByTheirWholeNameAndFirstValue) {
  std::string many;
  for (int n = 0; n < 40; ++n) many += ",\"x" + std::to_string(n) + "\":" + std::to_string(n);
  const std::string body =
      "\"id\":7,\"idno\":\"a\",\"name\":\"b\",\"id\":9,\"device_type\":5,\"device_type\":6,"
      "\"vehicle_type\":\"T\",\"vehicle_band\":\"B\",\"mdvr\":{}";
  for (const std::string& text : {"{" + body + "}", "{" + body + many + "}", "{\"x\":0" + many + "," + body + "}"}) {
    _GPSVehicleInfo info = {};
    ASSERT_TRUE(ReadVehicle(text, &info)) << text;
    EXPECT_EQ(7, info.nID) << text;
    EXPECT_EQ(5, info.nDevType) << text;
    EXPECT_STREQ("T", info.szVehiType) << text;
    EXPECT_STREQ("B", info.szVehiBand) << text;
  }
}

// A company name longer than its field's 15 bytes goes on in the record's
// continuation (bytes 13 to 39 of the reserve), as the vehicle joins it back:
// whole up to 42 bytes, then cut before a character that does not fit.
TEST(GpsJsonReadersTest, ACompanyNameGoesOnInItsContinuation) {
  const struct {
    std::string sent;
    std::string kept;
  } cases[] = {
      {"Short Co", "Short Co"},
      {"Northstar Freight Lines", "Northstar Freight Lines"},
      {"杭州市华强物流有限公司", "杭州市华强物流有限公司"},
      {std::string(60, 'x'), std::string(42, 'x')},
      {"Ab杭州市华强", "Ab杭州市华强"},  // the 15th byte falls inside a character
      {std::string(40, 'y') + "杭", std::string(40, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    _GPSVehicleInfo info = {};
    ASSERT_TRUE(ReadVehicle("{\"id\":1,\"idno\":\"a\",\"name\":\"b\",\"vehicle_company\":\"" + c.sent + "\",\"mdvr\":{}}", &info));
    const char* continuation = reinterpret_cast<const char*>(info.ucReserve3) + 13;
    const std::string joined = std::string(info.szVehiCompany, strnlen(info.szVehiCompany, 15)) +
                               (strnlen(info.szVehiCompany, 16) == 15 ? std::string(continuation, strnlen(continuation, 27))
                                                                      : std::string());
    EXPECT_EQ(c.kept, joined);
    EXPECT_EQ(0, info.szVehiCompany[15]);
  }
}

TEST(GpsJsonReadersTest, EveryTextEndsWithAZeroByteWithinItsField) {
  const std::string longText(300, 'x');
  std::string object = "{\"id\":1,\"idno\":\"" + longText + "\",\"name\":\"" + longText + "\",\"parent_id\":2";
  for (const char* name : {"sim_card", "remark", "reserve", "vehicle_color", "vehicle_band", "vehicle_type",
                           "vehicle_use", "vehicle_company", "driver_name", "driver_telephone", "serial_number"}) {
    object += std::string(",\"") + name + "\":\"" + longText + "\"";
  }
  object += ",\"mdvr\":{\"channel_names\":[\"" + longText + "\"]}}";
  const rapidjson::Document document = Json(object);

  _GPSVehicleInfo info = {};
  ASSERT_TRUE(ReadVehicle(object, &info));
  for (const char* field : {info.szIDNO, info.szName, info.szSimCard, info.szRemark, info.szReserve, info.szVehiColor,
                            info.szVehiBand, info.szVehiType, info.szVehiUse, info.szVehiCompany, info.szDriverName,
                            info.szDriverTele, info.szSerialNumber, info.szChnName[0]}) {
    EXPECT_LT(strlen(field), 94u);
  }
  EXPECT_EQ(15u, strlen(info.szSimCard));
  EXPECT_EQ(6u, strlen(info.szReserve));
  EXPECT_EQ(15u, strlen(info.szChnName[0]));

  _GPSVehicleInfoChange change = {};
  ASSERT_TRUE(ReadJsonVehicleInfoChange(document, &change));
  EXPECT_EQ(31u, strnlen(change.szName, sizeof(change.szName)));
  EXPECT_EQ(31u, strnlen(change.szIDNO, sizeof(change.szIDNO)));

  _GPSGroupInfo group = {};
  ASSERT_TRUE(ReadJsonGroupInfo(document, &group));
  EXPECT_EQ(63u, strlen(group.szRemark));
  EXPECT_EQ(2, group.nParentID);
}

TEST(GpsJsonReadersTest, ChangeRecordKeepsItsNameListsOnTheObjectItself) {
  _GPSVehicleInfoChange change = {};
  ASSERT_TRUE(ReadJsonVehicleInfoChange(
      Json("{\"id\":3,\"idno\":\"D1\",\"name\":\"N\",\"io_names\":[\"a\",\"b\",\"c\"],\"adas_protocol_type\":4}"), &change));
  EXPECT_STREQ("N", change.szName);
  EXPECT_STREQ("D1", change.szIDNO);
  EXPECT_EQ(3, change.ucIoCount);
  EXPECT_STREQ("c", change.szIoName[2]);
  EXPECT_EQ(4, change.ucAdasProtocolType);
  _GPSVehicleInfoChange noName = {};
  EXPECT_FALSE(ReadJsonVehicleInfoChange(Json("{\"id\":3,\"idno\":\"D1\"}"), &noName));
  _GPSGroupInfo group = {};
  EXPECT_FALSE(ReadJsonGroupInfo(Json("{\"id\":3,\"name\":\"g\"}"), &group)) << "a group needs parent_id";
}

TEST(GpsJsonReadersTest, ALongGroupNameIsCutBetweenCharacters) {
  _GPSGroupInfo group = {};
  // 33 bytes of UTF-8: the last three-byte character does not fit in 31.
  ASSERT_TRUE(ReadJsonGroupInfo(Json(R"({"id":3,"parent_id":0,"name":"成都市顺达物流有限公司"})"), &group));
  EXPECT_STREQ("成都市顺达物流有限公", group.szName);
}

TEST(GpsJsonReadersTest, AlarmDataReadsItsStateAndFirstAlarm) {
  _GPSVehicleAlarm alarm = {};
  ASSERT_TRUE(ReadJsonVehicleAlarm(
      Json("{\"dateTime\":\"2024-01-02 03:04:05\",\"speed\":10,\"alarms\":[{\"alarmType\":11,\"alarmInfo\":2,"
           "\"param1\":-9,\"guid\":\"" + std::string(50, 'g') + "\",\"desc\":\"d\",\"srcAlarmType\":70000,"
           "\"imgFile\":\"f.jpg\"},{\"alarmType\":99}]}"),
      &alarm));
  EXPECT_EQ(100u, alarm.Gps.uSpeedFuel & 0x3FFF);
  EXPECT_EQ(alarm.Gps.Time.value, alarm.AlarmTime.value);
  EXPECT_EQ(alarm.Gps.Time.value, alarm.FileTime.value);
  EXPECT_EQ(5u, alarm.Gps.Time.Second());
  EXPECT_EQ(11, alarm.sAlarmType);
  EXPECT_EQ(-9, alarm.nParam[1]);
  EXPECT_EQ(35u, strlen(alarm.szGuid));
  EXPECT_EQ(static_cast<int16_t>(70000), alarm.sSrcAlarmType);
  EXPECT_STREQ("f.jpg", alarm.szImgFile);

  _GPSVehicleAlarm none = {};
  EXPECT_FALSE(ReadJsonVehicleAlarm(Json("{\"speed\":10}"), &none));
  _GPSVehicleAlarm empty = {};
  EXPECT_TRUE(ReadJsonVehicleAlarm(Json("{\"alarms\":[]}"), &empty));
  EXPECT_EQ(0, empty.sAlarmType);
}

}  // namespace
