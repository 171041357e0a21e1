// Server messages as the library decodes them: the frame, the batch of
// records of a push message, then each body or push text as downloads and
// pushes turn it into records; and each message as the track, upload and
// device-job families take it while a channel of each runs.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "ChannelCalls.h"
#include "FuzzScratch.h"
#include "PushBatch.h"
#include "RecordFiller.h"
#include "TrackParams.h"
#include "TransferParams.h"
#include "WireFamily.h"
#include "WireFrame.h"

namespace {

// Each filler runs on whatever the text parses to, whether or not it has the shape that filler
// expects, so fillers must cope with missing members and wrong types. Text that does not parse is
// dropped.
void FillRecords(std::string_view text, std::string_view idno) {
  rapidjson::Document doc;
  // The iterative parser keeps its nesting on the heap, so deeply nested input cannot exhaust the
  // call stack here.
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError()) return;
  // One buffer serves all fillers and is not cleared between them, so it must be large enough for
  // the largest record any of them writes.
  static char record[wirox::kMapTabLongSize];
  wirox::RecordFiller::AppInfo(doc, record);
  wirox::RecordFiller::UserMapConfig(doc, record);
  // Replies may wrap their payload or not: {"data":{"devices":[x]}}, {"devices":[x]} and [x] all
  // end with items as the one-element array, while a member that is absent leaves the value around
  // it in use.
  const rapidjson::Value& data_ = doc.IsObject() && doc.HasMember("data") ? doc["data"] : doc;
  const rapidjson::Value& items = data_.IsObject() && data_.HasMember("devices") ? data_["devices"] : data_;
  if (items.IsArray()) {
    for (const auto& item : items.GetArray()) {
      wirox::RecordFiller::VehicleInfo(item, record);
      // DeviceInfo gets two places in the same buffer, the second starting kVehicleInfoSize bytes
      // in.
      wirox::RecordFiller::DeviceInfo(item, record, record + wirox::kVehicleInfoSize);
      wirox::RecordFiller::GroupInfo(item, record);
      wirox::RecordFiller::VehicleState("10001", item, record);
      wirox::RecordFiller::DriveStatus(item, record);
      wirox::RecordFiller::MapTabLong(item, record);
      std::string object;
      wirox::RecordFiller::MapObject(item, &object);
    }
  }
  // These take the payload itself rather than the list in it, and run even when there is no array.
  wirox::RecordFiller::VehicleStateEx(idno, data_, record);
  wirox::RecordFiller::VehicleAlarm(idno, data_, record);
  wirox::RecordFiller::ExtState("10001", data_, record);
}

// A session that is logged in and sends nowhere.
class FuzzLink : public wirox::WireLink {
 public:
  void SendWire(const wiroxwire::WireHeader&, std::string_view) override {}
  bool IsLoggedIn() const override { return true; }
  int ServerVersion() const override { return 2; }
  // Counting up before returning makes the first id 1, and a new link for each input starts the
  // count again.
  uint32_t NewRequestId() override { return ++next_; }
  boost::asio::io_context& Io() override { return io_; }
  wirox::DataStreamTarget DataTarget() override { return {}; }

 private:
  uint32_t next_ = 0;
  boost::asio::io_context io_;
};

void NoMessage(int, int, void*) {}
void NoRecord(const void*, void*) {}
void NoData(const char*, int, int, void*) {}

// One started channel of each family, with every callback set.
std::vector<uint64_t> OpenChannels() {
  // Written once per process; the temporary stream closes at the end of its statement, so all
  // 70000 bytes are in the file before an upload can open it.
  static const std::string file = [] {
    const std::string path = FuzzScratch::Path("upload.bin");
    std::ofstream(path) << std::string(70000, 'u');
    return path;
  }();
  std::vector<uint64_t> ids;
  wirox::Library& lib = wirox::Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  for (wirox::Family family : {wirox::Family::Track, wirox::Family::Upload, wirox::Family::DevTransfer,
                               wirox::Family::GetDevCfg}) {
    auto channel = std::make_unique<wirox::Channel>();
    channel->family = family;
    channel->started = true;
    if (family == wirox::Family::Track) {
      auto params = std::make_shared<wirox::TrackParams>();
      params->idno = "10001";
      channel->params = params;
      channel->callback[wirox::kMain] = wirox::Any(NoMessage);
      for (wirox::Slot slot : {wirox::kSecond, wirox::kThird, wirox::kFourth}) channel->callback[slot] = wirox::Any(NoRecord);
    } else if (family == wirox::Family::Upload) {
      auto params = std::make_shared<wirox::UploadParams>();
      params->path = file;
      params->kind = "param";
      channel->params = params;
      channel->callback[wirox::kMain] = wirox::Any(NoMessage);
    } else {
      auto params = std::make_shared<wirox::DeviceJobParams>();
      params->job = family == wirox::Family::GetDevCfg ? "get-cfg" : "upgrade";
      channel->params = params;
      channel->callback[wirox::kMain] = wirox::Any(NoMessage);
      channel->callback[wirox::kSecond] = wirox::Any(NoData);
    }
    // The library takes over the channel here, so only its id is kept for later lookups.
    ids.push_back(wirox::IdOf(lib.NewHandle(std::move(channel))));
  }
  return ids;
}

// The channels are opened on the first input and reused by later ones, while the link and the
// families are rebuilt each time, so protocol state held in them does not carry over.
void FeedFamilies(std::string_view type, const rapidjson::Document& header, std::string_view body) {
  static const std::vector<uint64_t> ids = OpenChannels();
  FuzzLink link;
  auto families = wirox::MakeWireFamilies();
  // The wire ids the families hand out start at 1, as the corpus uses them.
  for (auto& family : families) {
    for (uint64_t id : ids) {
      wirox::Library& lib = wirox::Library::Get();
      wirox::Family kind;
      {
        // The lock covers only the lookup and is released before OnStart, which could not take the
        // same mutex if it were still held.
        std::lock_guard<std::mutex> lock(lib.mutex);
        kind = lib.FindId(id)->family;
      }
      if (family->Handles(kind)) family->OnStart(id, link);
    }
  }
  // Each family sees every message, including types meant for another, and then the loss of the
  // connection while the link still exists.
  for (auto& family : families) family->OnMessage(type, header, body, link);
  for (auto& family : families) family->OnLost(link);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view frame(reinterpret_cast<const char*>(data), size);
  rapidjson::Document header;
  std::string_view body;
  std::string error;
  if (!wiroxwire::WireFrame::Decode(frame, &header, &body, &error)) return 0;
  // This comes before the split below so that pushes reach the families too.
  FeedFamilies(wiroxwire::WireFrame::String(header, "type"), header, body);
  if (wiroxwire::WireFrame::String(header, "type") != "push") {
    FillRecords(body, wiroxwire::WireFrame::String(header, "idno"));
    return 0;
  }
  std::vector<wiroxwire::PushRecord> records;
  if (!wiroxwire::PushBatch::Decode(header, body, &records, &error)) return 0;
  // A push carries an idno with each record, whereas a plain reply has one in its header.
  for (const wiroxwire::PushRecord& record : records) FillRecords(record.text, record.idno);
  return 0;
}
