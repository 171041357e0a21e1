#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DevListVehicleReader.h"
#include "GpsJsonReaders.h"

namespace {

// The vehicle read from a whole document, member by member with FindMember:
// the record the loader made before it read elements from the reader's events.
bool ReadVehicleFromDocument(const rapidjson::Value& object, _GPSVehicleInfo* record) {
  using gpsjson::Int;
  using gpsjson::ReadText;
  if (!object.IsObject() || !object.HasMember("id") || !object.HasMember("idno") || !object.HasMember("name")) {
    return false;
  }
  record->nID = Int(object, "id");
  ReadText(object, "idno", record->szIDNO, 32, 31);
  ReadText(object, "name", record->szName, 32, 31);
  ReadText(object, "sim_card", record->szSimCard, 16, 15);
  record->nDevType = Int(object, "device_type");
  record->nDevSubType = Int(object, "device_sub_type");
  record->nGroupID = Int(object, "group_id");
  record->nOnline = Int(object, "online");
  record->nModule = Int(object, "module");
  record->ucChnCount = static_cast<uint8_t>(Int(object, "channel_count"));
  record->ucIcon = static_cast<uint8_t>(Int(object, "icon"));
  ReadText(object, "remark", record->szRemark, sizeof(record->szRemark), 93);
  record->ucProtocol = static_cast<uint8_t>(Int(object, "protocol"));
  record->ucAudioCodec = static_cast<uint8_t>(Int(object, "audio_codec"));
  record->ucDiskType = static_cast<uint8_t>(Int(object, "disk_type"));
  record->ucFactoryType = static_cast<uint8_t>(Int(object, "factory_type"));
  record->ucFactoryDevType = static_cast<uint8_t>(Int(object, "factory_device_type"));
  record->ucMapValid = static_cast<uint8_t>(Int(object, "map_valid"));
  record->ucMapType = static_cast<uint8_t>(Int(object, "map_type"));
  record->nMapLng = Int(object, "lng");
  record->nMapLat = Int(object, "lat");
  record->ucPayEnable = static_cast<uint8_t>(Int(object, "pay_enable"));
  record->ucPayPeriod = static_cast<uint8_t>(Int(object, "pay_period"));
  record->cPayMonth = static_cast<int8_t>(Int(object, "pay_month"));
  record->cPayDelayDay = static_cast<int8_t>(Int(object, "pay_delay_day"));
  record->nPayBegin = Int(object, "pay_begin");
  record->ucDevStatus = static_cast<uint8_t>(Int(object, "device_status"));
  ReadText(object, "reserve", record->szReserve, sizeof(record->szReserve), 6);
  const auto mdvr = object.FindMember("mdvr");
  if (mdvr == object.MemberEnd()) return true;
  record->ucPlateColor = static_cast<uint8_t>(Int(object, "plate_color"));
  const std::pair<const char*, char*> texts[] = {
      {"vehicle_color", record->szVehiColor},         {"vehicle_band", record->szVehiBand},
      {"vehicle_type", record->szVehiType},           {"vehicle_use", record->szVehiUse},
      {"driver_name", record->szDriverName},          {"driver_telephone", record->szDriverTele},
      {"vehicle_company", record->szVehiCompany},     {"serial_number", record->szSerialNumber}};
  for (const auto& [name, field] : texts) ReadText(object, name, field, 16, 15);
  record->nDriverID = Int(object, "driver_id");
  record->ucChnCount = static_cast<uint8_t>(gpsjson::ArraySize(mdvr->value, "channel_names"));
  record->ucIoCount = static_cast<uint8_t>(gpsjson::ArraySize(mdvr->value, "io_names"));
  record->ucTempSensorCount = static_cast<uint8_t>(gpsjson::ArraySize(mdvr->value, "temperature_sensor_names"));
  gpsjson::ReadNameList(mdvr->value, "channel_names", record->szChnName, 12);
  gpsjson::ReadNameList(mdvr->value, "io_names", record->szIoName, 8);
  gpsjson::ReadNameList(mdvr->value, "temperature_sensor_names", record->szTempSensorName, 4);
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string List(int count, const std::string& prefix) {
  std::string list = "[";
  for (int n = 0; n < count; ++n) list += (n > 0 ? "," : "") + Quoted(prefix + std::to_string(n));
  return list + "]";
}

std::string ManyMembers(int count) {
  std::string members;
  for (int n = 0; n < count; ++n) members += ",\"m" + std::to_string(n) + "\":" + std::to_string(n);
  return members;
}

std::string ManyTexts(int count) {
  std::string members;
  for (int n = 0; n < count; ++n) members += ",\"t" + std::to_string(n) + "\":" + Quoted(std::string(200, 't'));
  return members;
}

const std::string kVehicle =
    R"("id":7,"idno":"R0_1","name":"Bus 1","sim_card":"13800000000","device_type":1,"device_sub_type":2,)"
    R"("group_id":3,"online":1,"module":255,"channel_count":4,"icon":2,"remark":"r","protocol":5,)"
    R"("audio_codec":6,"disk_type":7,"factory_type":8,"factory_device_type":9,"map_valid":1,"map_type":2,)"
    R"("lng":113500000,"lat":22500000,"device_status":3,"reserve":"abc","plate_color":2,)"
    R"("vehicle_color":"red","vehicle_band":"B","vehicle_type":"T","vehicle_use":"U","driver_name":"D",)"
    R"("driver_telephone":"555","vehicle_company":"C","serial_number":"S","driver_id":42)";

const std::string kLong(300, 'x');
// 33 bytes: the eleventh three-byte character does not fit in 31.
const std::string kCity = "成都市顺达物流有限公司";

std::vector<std::string> Elements() {
  const std::string head = R"("id":1,"idno":"a","name":"b")";
  return {
      "{" + kVehicle + R"(,"mdvr":{"channel_names":["CH1","CH2"],"io_names":["IO1"],)"
                       R"("temperature_sensor_names":["T1","T2","T3"]}})",
      "{" + kVehicle + "}",
      // The first member of a name counts, whatever its kind.
      R"({"id":7,"id":9,"idno":"a","idno":"z","name":5,"name":"late","device_type":"6","device_type":6})",
      "{" + head + R"(,"mdvr":1,"mdvr":{"channel_names":["c"]},"driver_name":"d","driver_name":"e"})",
      "{" + head + R"(,"mdvr":{"channel_names":["c1"],"channel_names":["c2","c3"],"io_names":3,"io_names":["i"]}})",
      // Integers only from values of 32 bits, signed or not.
      "{" + head + R"(,"device_type":1.0,"group_id":true,"online":null,"module":4294967295,"icon":-1,)"
                   R"("lat":-2147483648,"lng":4294967296,"protocol":-2147483649,"map_type":1e2,"disk_type":-0,)"
                   R"("sim_card":123,"remark":["x"],"pay_begin":{"a":1},"channel_count":300,"device_status":2147483648})",
      // Texts cut at their limits, before a character that does not fit.
      "{\"id\":1,\"idno\":" + Quoted(kLong) + ",\"name\":" + Quoted(kCity) + ",\"sim_card\":" + Quoted(kLong) +
          ",\"remark\":" + Quoted(kLong) + ",\"reserve\":" + Quoted("ab" + kCity) +
          ",\"vehicle_color\":" + Quoted("x" + kCity) + ",\"driver_name\":" + Quoted("é€𝄞𝄞𝄞𝄞") +
          ",\"mdvr\":{\"channel_names\":[" + Quoted(kCity) + "," + Quoted(kLong) + "]}}",
      // Escapes decode before the cut; a zero byte is kept as any other.
      "{" + head + R"(,"na\u006de":"x","remark":"a\u00e9\n\"b\u0000c\/\ud83d\ude00",)"
                   R"("sim_card":"\u6210\u90fd\u5e02\u987a\u8fbe\u7269","mdvr":{"io_names":["\u0000x","y\tz"]}})",
      // Missing members: nothing is read.
      R"({"idno":"a","name":"b","mdvr":{}})",
      R"({"id":1,"name":"b"})",
      R"({"id":1,"idno":"a"})",
      R"({})",
      R"([{"id":1,"idno":"a","name":"b"}])",
      R"("text")",
      R"(5)",
      // Without mdvr, or with one that is not an object.
      "{" + head + R"(,"channel_count":3,"driver_name":"d","plate_color":1,"driver_id":5})",
      "{" + head + R"(,"channel_count":3,"driver_name":"d","mdvr":[{"channel_names":["x"]}]})",
      "{" + head + R"(,"channel_count":3,"driver_name":"d","mdvr":"x"})",
      "{" + head + R"(,"channel_count":3,"driver_name":"d","mdvr":null})",
      // Lists longer than their slots, items that are not strings, long names.
      "{" + head + ",\"mdvr\":{\"channel_names\":" + List(14, "c") + ",\"io_names\":" + List(10, "i") +
          ",\"temperature_sensor_names\":" + List(6, "t") + "}}",
      "{" + head + ",\"mdvr\":{\"channel_names\":" + List(300, "c") + "}}",
      "{" + head + R"(,"mdvr":{"channel_names":[1,null,["a"],{"b":"c"},"five",[[["deep"]]],"seven"],)"
                   R"("io_names":["abcdefghijklmnopq",")" + kCity + R"("],"temperature_sensor_names":[]}})",
      // Payment.
      "{" + head + R"(,"pay_enable":300,"pay_period":12,"pay_month":-3,"pay_delay_day":200,"pay_begin":20240101})",
      // Nested unknown members, with known names inside, are passed over.
      "{" + head + R"(,"x":{"id":99,"name":"n","mdvr":{"channel_names":["z"]}},"y":[{"id":2},[3,[4]]],)"
                   R"("mdvr":{"x":{"channel_names":["q"]},"mdvr":{"io_names":["w"]},"channel_names":["a"]},"z":[[[[]]]]})",
      // More members than a vehicle has, the read ones among them and last.
      "{\"m\":0" + ManyMembers(100) + "," + kVehicle + ",\"id\":2,\"name\":\"n\",\"idno\":\"i\"}",
      "{" + head + ManyMembers(40) + ",\"id\":2,\"mdvr\":{\"io_names\":[\"a\"]" + ManyMembers(70) + "}}",
      // Texts longer, and more of them, than a block of the texts kept from a
      // list's events holds; the read ones after them.
      "{\"remark\":" + Quoted(std::string(5000, 'r')) + ManyTexts(40) + "," + kVehicle +
          ",\"mdvr\":{\"channel_names\":[" + Quoted(std::string(4097, 'c')) + ",\"c2\"]}}",
      " \n{" + head + "}\t ",
      // Elements that do not parse.
      "{" + head + ",}",
      "{" + head + R"(,"name":"open})",
      "{" + head + R"(,"remark":"\x"})",
      "{" + head + "} x",
      "{" + head + ",\"remark\":\"a\tb\"",
      "{" + head + R"(,"mdvr":{"channel_names":["a",]}})",
      R"({"id":1,"idno":"a","name":"b","lat":01})",
      "",
  };
}

// Every element reads as the document reader read it: the same verdict on
// parsing and on the members, and the same bytes, also where a rule leaves
// a field as it found it; parsed on its own, or handed over by the events of
// a parse that lends its texts only for the call (as the list's one pass
// does), one reader reused from each element to the next.
TEST(DevListVehicleReaderTest, ReadsElementsAsTheDocumentReaderDid) {
  CDevListVehicleReader reader;
  for (const bool handedOver : {false, true}) {
    for (const std::string& element : Elements()) {
      rapidjson::Document document;
      document.Parse<rapidjson::kParseIterativeFlag>(element.data(), element.size());
      const bool parses = !document.HasParseError();
      if (handedOver) {
        if (!parses) continue;
        CDevListVehicleReader::Handler handler = reader.Begin();
        rapidjson::Reader parser;
        rapidjson::StringStream stream(element.c_str());
        ASSERT_FALSE(parser.Parse<rapidjson::kParseIterativeFlag>(stream, handler).IsError()) << element;
      } else {
        ASSERT_EQ(parses, reader.Parse(element.data(), element.size())) << element;
        if (!parses) continue;
      }
      for (const int fill : {0x00, 0x5A}) {
        _GPSVehicleInfo expected, read;
        memset(&expected, fill, sizeof(expected));
        memset(&read, fill, sizeof(read));
        EXPECT_EQ(ReadVehicleFromDocument(document, &expected), ReadJsonVehicleInfo(reader, &read))
            << element << (handedOver ? " handed over" : "");
        EXPECT_EQ(0, memcmp(&expected, &read, sizeof(read))) << element << (handedOver ? " handed over" : "");
      }
    }
  }
}

}  // namespace
