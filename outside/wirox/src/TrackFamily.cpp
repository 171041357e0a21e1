// The track query on the wire: `track` asks, `track-count` and `track-data`
// answer, `track-end` closes; `cancel` ends a query early.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "TrackParams.h"
#include "TrackPoint.h"
#include "TrackRecord.h"
#include "WireFamily.h"
#include "WireFrame.h"
#include "WireHeader.h"

namespace wirox {

namespace {

using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

// One running query. `track-count` fills in the vehicle and the device list, and the points of
// `track-data` then name their device by its index in that list, so the count has to arrive first.
struct Query {
  uint64_t channel = 0;
  std::string vehicle;
  std::vector<std::string> devices;
};

// Points between two looks whether the query was stopped meanwhile.
constexpr size_t kStopCheck = 256;

// A channel that was closed counts as stopped, just like one whose started mark is off.
bool Started(uint64_t id) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  const Channel* channel = lib.FindId(id);
  return channel != nullptr && channel->started;
}

void Message(uint64_t id, int code, int parameter) {
  Deliver(id, kMain, true, [&](AnyFn cb, void* user) { reinterpret_cast<FUNTrackMsgCB>(cb)(code, parameter, user); });
}

// Links track channels to queries on the wire. OnStart files a query under a new wire id,
// OnMessage finds it again by that id, and `track-end`, OnEnd or OnLost removes it. Removal is
// what ends delivery: a message with an id no longer in the map is swallowed.
class TrackFamily : public WireFamily {
 public:
  bool Handles(Family family) const override { return family == Family::Track; }

  void OnStart(uint64_t id, WireLink& link) override {
    // A restart cancels the channel's earlier query first, so late answers to the old wire id
    // cannot mix with the new ones.
    Forget(id, link);
    TrackParams params;
    {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      Channel* channel = lib.FindId(id);
      if (channel == nullptr || !channel->params) return;
      // Copied under the lock, so the send below needs neither the lock nor the channel. The cast
      // relies on a track channel carrying TrackParams.
      params = static_cast<const TrackParams&>(*channel->params);
    }
    if (!link.IsLoggedIn()) return Message(id, WIROX_QUERY_FAILED, kResultNetwork);
    const uint32_t wireId = link.NewRequestId();
    // Filed before the send, since an answer without an entry would be dropped as stopped.
    queries_[wireId].channel = id;
    link.SendWire(WireHeader("track")
                         .Set("id", wireId)
                         .Set("idno", params.idno)
                         .Set("begin", params.begin)
                         .Set("end", params.end)
                         .Set("kind", params.kind)
                         .Set("distance", params.distance)
                         .Set("parking", params.parking),
                     {});
  }

  void OnEnd(uint64_t id, WireLink& link) override { Forget(id, link); }

  bool OnMessage(std::string_view type, const rapidjson::Document& header, std::string_view body,
                 WireLink& link) override {
    if (type != "track-count" && type != "track-data" && type != "track-end") return false;
    const uint32_t wireId = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
    auto found = queries_.find(wireId);
    // True although nothing is done: the message type is this family's, whether or not the query
    // still exists.
    if (found == queries_.end()) return true;  // stopped meanwhile
    Query& query = found->second;
    if (type == "track-count") {
      OnCount(query, header, link.ServerVersion() == 2);
    } else if (type == "track-data") {
      OnData(query, header, body);
    } else {
      const int result = static_cast<int>(WireFrame::Int(header, "result", kResultFailed));
      // `query` refers into the map and dies with the erase, so the channel is copied first. The
      // callback then runs with the query already gone.
      const uint64_t channel = query.channel;
      queries_.erase(found);
      if (result == 0) {
        Message(channel, WIROX_QUERY_FINISHED, 0);
      } else {
        Message(channel, WIROX_QUERY_FAILED, result);
      }
    }
    return true;
  }

  void OnLost(WireLink&) override {
    std::map<uint32_t, Query> lost;
    // The map is emptied before the callbacks run, so changing queries_ during one of them cannot
    // disturb this loop.
    lost.swap(queries_);
    for (const auto& [wireId, query] : lost) Message(query.channel, WIROX_QUERY_FAILED, kResultNetwork);
  }

  void OnLogin(WireLink&) override {}

 private:
  void Forget(uint64_t channel, WireLink& link) {
    for (auto it = queries_.begin(); it != queries_.end();) {
      if (it->second.channel != channel) {
        ++it;
        continue;
      }
      // Without a login there is no one to tell, so the entry is just removed.
      if (link.IsLoggedIn()) link.SendWire(WireHeader("cancel").Set("id", it->first), {});
      it = queries_.erase(it);
    }
  }

  static void OnCount(Query& query, const rapidjson::Document& header, bool version2) {
    query.vehicle = WireFrame::String(header, "vehicle");
    query.devices.clear();
    std::vector<int32_t> counts;
    auto devices = header.FindMember("devices");
    if (devices != header.MemberEnd() && devices->value.IsArray()) {
      for (const auto& entry : devices->value.GetArray()) {
        if (!entry.IsArray() || entry.Size() != 2 || !entry[0].IsString() || !entry[1].IsInt()) continue;
        query.devices.emplace_back(entry[0].GetString(), entry[0].GetStringLength());
        counts.push_back(entry[1].GetInt());
      }
    }
    const int32_t total = static_cast<int32_t>(WireFrame::Int(header, "total", 0, 0, INT32_MAX));
    // The total travels in the first of three numbers: 500 points give {500, 0, 0}.
    const int32_t countRecord[3] = {total, 0, 0};
    Deliver(query.channel, kThird, true,
            [&](AnyFn cb, void* user) { reinterpret_cast<FUNTrackRecordCB>(cb)(countRecord, user); });
    // The counts per device go to the fourth slot, after the total, and are sent for server
    // version 2 alone.
    if (!version2) return;
    const std::string record = TrackRecord::DeviceCounts(query.devices, counts);
    Deliver(query.channel, kFourth, true,
            [&](AnyFn cb, void* user) { reinterpret_cast<FUNTrackRecordCB>(cb)(record.data(), user); });
  }

  static void OnData(const Query& query, const rapidjson::Document& header, std::string_view body) {
    const size_t count = body.size() / sizeof(wiroxwire::TrackPoint);
    // A missing count reads as -1, which as a size_t matches no possible number of points, so such
    // a message is refused too.
    if (body.size() % sizeof(wiroxwire::TrackPoint) != 0 ||
        static_cast<size_t>(WireFrame::Int(header, "count", -1)) != count) {
      Log("ignored track points from the server: the body does not hold the points it announces");
      return;
    }
    // The whole batch goes out in one Deliver, which is why the loop itself has to notice a stop.
    Deliver(query.channel, kSecond, true, [&](AnyFn cb, void* user) {
      TrackRecord record(query.vehicle);
      for (size_t i = 0; i < count; ++i) {
        // The first look comes at index 255 and the next at 511, so up to 255 points may still
        // arrive after a stop. A batch of 600 points is checked twice.
        if (i % kStopCheck == kStopCheck - 1 && !Started(query.channel)) return;
        wiroxwire::TrackPoint point;
        // Copied out because the body's bytes need not be aligned for a TrackPoint.
        std::memcpy(&point, body.data() + i * sizeof(point), sizeof(point));
        // An index past the device list gives an empty name instead of a read outside the list.
        const std::string_view device =
            point.device < query.devices.size() ? std::string_view(query.devices[point.device]) : std::string_view();
        reinterpret_cast<FUNTrackRecordCB>(cb)(record.Fill(point, device), user);
      }
    });
  }

  std::map<uint32_t, Query> queries_;  // by wire id
};

}  // namespace

std::unique_ptr<WireFamily> MakeTrackFamily() { return std::make_unique<TrackFamily>(); }

}  // namespace wirox
