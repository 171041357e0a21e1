// Server messages as the library decodes them: the frame, then the body as
// each download and push turns it into records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RecordFiller.h"
#include "WireFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view frame(reinterpret_cast<const char*>(data), size);
  rapidjson::Document header;
  std::string_view body;
  std::string error;
  if (!wiroxwire::WireFrame::Decode(frame, &header, &body, &error)) return 0;
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
  if (doc.HasParseError()) return 0;
  static char record[wirox::kMapTabLongSize];
  wirox::RecordFiller::AppInfo(doc, record);
  const rapidjson::Value& data_ = doc.IsObject() && doc.HasMember("data") ? doc["data"] : doc;
  const rapidjson::Value& items = data_.IsObject() && data_.HasMember("devices") ? data_["devices"] : data_;
  if (items.IsArray()) {
    for (const auto& item : items.GetArray()) {
      wirox::RecordFiller::VehicleInfo(item, record);
      wirox::RecordFiller::DeviceInfo(item, record, record + wirox::kVehicleInfoSize);
      wirox::RecordFiller::GroupInfo(item, record);
      wirox::RecordFiller::VehicleState("10001", item, record);
      wirox::RecordFiller::DriveStatus(item, record);
      wirox::RecordFiller::MapTabLong(item, record);
      std::string object;
      wirox::RecordFiller::MapObject(item, &object);
    }
  }
  wirox::RecordFiller::VehicleStateEx(wiroxwire::WireFrame::String(header, "idno"), data_, record);
  wirox::RecordFiller::VehicleAlarm(wiroxwire::WireFrame::String(header, "idno"), data_, record);
  wirox::RecordFiller::ExtState("10001", data_, record);
  return 0;
}
