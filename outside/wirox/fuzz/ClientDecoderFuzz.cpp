// Server messages as the library decodes them: the frame, the batch of
// records of a push message, then each body or push text as downloads and
// pushes turn it into records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PushBatch.h"
#include "RecordFiller.h"
#include "WireFrame.h"

namespace {

void FillRecords(std::string_view text, std::string_view idno) {
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError()) return;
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
  wirox::RecordFiller::VehicleStateEx(idno, data_, record);
  wirox::RecordFiller::VehicleAlarm(idno, data_, record);
  wirox::RecordFiller::ExtState("10001", data_, record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view frame(reinterpret_cast<const char*>(data), size);
  rapidjson::Document header;
  std::string_view body;
  std::string error;
  if (!wiroxwire::WireFrame::Decode(frame, &header, &body, &error)) return 0;
  if (wiroxwire::WireFrame::String(header, "type") != "push") {
    FillRecords(body, wiroxwire::WireFrame::String(header, "idno"));
    return 0;
  }
  std::vector<wiroxwire::PushRecord> records;
  if (!wiroxwire::PushBatch::Decode(header, body, &records, &error)) return 0;
  for (const wiroxwire::PushRecord& record : records) FillRecords(record.text, record.idno);
  return 0;
}
