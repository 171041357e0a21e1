// Track queries and the track-in-fence search, answered from the vehicles'
// routes. A query's points go out in slices, each made once the connection
// has written all but a few of those before and posted, so that other
// messages and a `cancel` get their turn and the answer never waits whole in
// memory. With `recordTracks` set, a connection keeps its last complete
// answer and sends the same query's answer again as the bytes it recorded.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <boost/asio/post.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "SimConnection.h"
#include "SimFamily.h"
#include "TrackHistory.h"
#include "WireFrame.h"
#include "WireHeader.h"

namespace qorvisim {

namespace {

using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

// A span of exactly 93 days passes; one second more gets the query refused, not shortened.
constexpr int64_t kMaxQuerySeconds = 93 * 86400;
// Seconds between the positions the fence search looks at. A visit that falls wholly between two
// of them is not found, and enter and exit times lie a multiple of 30 after `begin`.
constexpr int64_t kFenceStep = 30;
// Slices of a track made ahead of the connection's writing.
constexpr size_t kSlicesAhead = 4;
constexpr int64_t kMaxFenceSeconds = 31 * 86400;

// The vehicle a device IDNO belongs to, when the user's company sees it.
const SimVehicle* FindVehicle(const Fleet& fleet, std::string_view idno, int company, int* index) {
  // Company 0 sees every vehicle. `index` is the vehicle's place in the whole fleet, not among
  // those the company sees, because RouteOf takes that number; it is written only on a match.
  for (size_t i = 0; i < fleet.vehicles.size(); ++i) {
    const SimVehicle& vehicle = fleet.vehicles[i];
    if (company != 0 && vehicle.company != company) continue;
    for (const SimDevice& device : vehicle.devices) {
      if (device.idno != idno) continue;
      *index = static_cast<int>(i);
      return &vehicle;
    }
  }
  return nullptr;
}

using Slices = std::vector<std::shared_ptr<const std::string>>;

// A query being answered. The map and the step waiting to run each hold a pointer to it, so taking
// it out of the map does not stop it; `cancelled` does. Points come from `history` or, when that
// is null, from `replay`.
struct Job {
  uint32_t id = 0;
  std::unique_ptr<TrackHistory> history;
  bool cancelled = false;
  std::string key;                       // of the query, when its answer is recorded or replayed
  std::shared_ptr<Slices> recording;     // the slices sent so far
  std::vector<int64_t> counts;           // the recorded answer's
  std::shared_ptr<const Slices> replay;  // a recorded answer sent again
  // Index of the next slice of `replay`; a computed answer does not use it.
  size_t next = 0;
};

// What makes two queries' answers the same.
std::string QueryKey(const SimSettings& settings, int vehicle, const TrackHistory::Query& query) {
  // The spaces keep neighbouring numbers apart: 1 and 23 would otherwise read like 12 and 3. The
  // end is the one already cut to the present, so a query reaching into the future gets a new key
  // as time goes on.
  return std::to_string(settings.seed) + ' ' + std::to_string(vehicle) + ' ' + std::to_string(query.begin) + ' ' +
         std::to_string(query.end) + ' ' + std::to_string(query.devices) + ' ' + std::to_string(query.distance) + ' ' +
         std::to_string(query.parking) + ' ' + std::to_string(query.altitude);
}

class SimTrackQueries : public SimFamily {
 public:
  explicit SimTrackQueries(SimConnection& connection) : connection_(connection) {}

  bool OnMessage(std::string_view type, const rapidjson::Document& header, std::string_view) override {
    const uint32_t id = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
    if (type == "cancel") {
      auto found = jobs_.find(id);
      if (found == jobs_.end()) return false;
      // The flag has to be set before the pointer is dropped, as a step already waiting finds out
      // only through it. A cancelled query gets no `track-end`.
      found->second->cancelled = true;
      jobs_.erase(found);
      return true;
    }
    if (type != "track") return false;
    const int result = Start(id, header);
    // A nonzero result means that no job was started, so this is the whole answer. After 0, Slice
    // sends the `track-end` itself.
    if (result != 0) connection_.SendWire(WireHeader("track-end").Set("id", id).Set("result", result).Value());
    return true;
  }

  void OnClose() override {
    for (auto& [id, job] : jobs_) job->cancelled = true;
    jobs_.clear();
  }

 private:
  int Start(uint32_t id, const rapidjson::Document& header) {
    SimHost& host = connection_.Host();
    const SimSettings settings = host.Settings();
    // A result set in the settings answers each query with that code before its times or device
    // are looked at.
    if (settings.trackResult != 0) return settings.trackResult;
    const int64_t begin = wiroxwire::ParseTimeText(WireFrame::String(header, "begin"));
    const int64_t end = wiroxwire::ParseTimeText(WireFrame::String(header, "end"));
    if (begin < TrackHistory::kRouteEpoch || end < begin || end - begin > kMaxQuerySeconds) return kSimBadParameter;
    // Nothing was driven yet after now: a query reaching into the future ends there.
    const int64_t lastRecorded = std::min(end, host.NowCalendarSeconds());
    int index = 0;
    const SimVehicle* vehicle =
        FindVehicle(host.GetFleet(), WireFrame::String(header, "idno"), CompanyOf(connection_), &index);
    if (vehicle == nullptr) return kSimNoDevice;
    TrackHistory::Query query;
    query.begin = begin;
    query.end = lastRecorded;
    // SendCount pairs count i with the vehicle's device i, so this must not exceed the number of
    // its devices.
    query.devices = settings.svrVersion == 2 ? static_cast<int>(vehicle->devices.size()) : 1;
    query.distance = static_cast<int>(WireFrame::Int(header, "distance", 0, 0, 1000000));
    query.parking = static_cast<int>(WireFrame::Int(header, "parking", 0, 0, 86400));
    // Gives heights from 20 to 49 that repeat every 30 vehicles: index 0 and index 30 both get 20,
    // index 31 gets 21.
    query.altitude = 20 + index % 30;
    if (!movement_ || seed_ != settings.seed) {
      movement_ = std::make_unique<Movement>(settings.seed);
      seed_ = settings.seed;
    }
    auto job = std::make_shared<Job>();
    job->id = id;
    // The key stays empty when recording is off, and the tests below take an empty key to mean
    // neither replay nor record.
    if (settings.recordTracks) job->key = QueryKey(settings, index, query);
    if (!job->key.empty() && job->key == recordedKey_) {
      // Shares the recorded slices instead of copying them. If another query's answer becomes the
      // recorded one meanwhile, this job still holds the old list.
      job->replay = recorded_;
      SendCount(id, *vehicle, recordedCounts_);
    } else {
      const Route route = movement_->RouteOf(index);
      std::vector<int64_t> counts(static_cast<size_t>(query.devices));
      // The counts go out before the first slice, so they are worked out over the whole query
      // here, by a TrackHistory apart from the one the job reads its points from.
      TrackHistory(*movement_, route, query).Count(counts.data());
      SendCount(id, *vehicle, counts);
      job->history = std::make_unique<TrackHistory>(*movement_, route, query);
      if (!job->key.empty()) {
        job->recording = std::make_shared<Slices>();
        job->counts = counts;
      }
    }
    // The job must be in the map before Slice runs: with no points to send, Slice removes it and
    // sends `track-end` within this very call.
    jobs_[id] = job;
    Slice(job);
    return 0;
  }

  void SendCount(uint32_t id, const SimVehicle& vehicle, const std::vector<int64_t>& counts) {
    rapidjson::Document header = Copy(WireHeader("track-count").Set("id", id).Set("vehicle", vehicle.devices.front().idno));
    rapidjson::Value devices(rapidjson::kArrayType);
    int64_t total = 0;
    // With counts of 120 and 80, `devices` holds two pairs of IDNO and count, and `total` is 200.
    // PushBack and AddMember move the values they are given, so `entry` is made anew each time
    // round.
    for (size_t i = 0; i < counts.size(); ++i) {
      rapidjson::Value entry(rapidjson::kArrayType);
      entry.PushBack(rapidjson::Value(vehicle.devices[i].idno.c_str(), header.GetAllocator()), header.GetAllocator());
      entry.PushBack(static_cast<int64_t>(counts[i]), header.GetAllocator());
      devices.PushBack(entry, header.GetAllocator());
      total += counts[i];
    }
    header.AddMember("total", total, header.GetAllocator());
    header.AddMember("devices", devices, header.GetAllocator());
    connection_.SendWire(header);
  }

  // Adding members takes a document that can be changed and has an allocator of its own.
  static rapidjson::Document Copy(const WireHeader& header) {
    rapidjson::Document doc;
    doc.CopyFrom(header.Value(), doc.GetAllocator());
    return doc;
  }

  // The next slice of points, computed or recorded; null at the end.
  static std::shared_ptr<const std::string> NextSlice(Job& job) {
    if (job.replay) return job.next < job.replay->size() ? (*job.replay)[job.next++] : nullptr;
    std::vector<wiroxwire::TrackPoint> points(wiroxwire::kTrackPointsPerMessage);
    const size_t count = job.history->Next(points.data(), points.size());
    if (count == 0) return nullptr;
    // The points go out as they lie in memory. Only the `count` points that were filled in are
    // taken, so the last slice may be shorter.
    auto slice = std::make_shared<const std::string>(reinterpret_cast<const char*>(points.data()),
                                                     count * sizeof(points[0]));
    // Keeps the same string that is sent, not a second copy.
    if (job.recording) job.recording->push_back(slice);
    return slice;
  }

  // Sends one slice and arranges for the next call, until NextSlice gives null. `job` must be the
  // caller's own pointer, not a reference into `jobs_`, since it is still used after the erase.
  void Slice(const std::shared_ptr<Job>& job) {
    // A cancel or a close can come between two steps, so each step checks again.
    if (job->cancelled || !connection_.IsOpen()) return;
    const std::shared_ptr<const std::string> slice = NextSlice(*job);
    if (!slice) {
      // Reached only after the last slice, so a cancelled query never replaces the recorded
      // answer. A replayed job has no `recording` and leaves it as it is.
      if (job->recording) {
        recordedKey_ = job->key;
        recorded_ = std::move(job->recording);
        recordedCounts_ = std::move(job->counts);
      }
      jobs_.erase(job->id);
      connection_.SendWire(WireHeader("track-end").Set("id", job->id).Set("result", 0).Value());
      return;
    }
    const int64_t count = static_cast<int64_t>(slice->size() / sizeof(wiroxwire::TrackPoint));
    connection_.SendFrame(WireFrame::Encode(WireHeader("track-data").Set("id", job->id).Set("count", count).Value()) + '\n',
                          slice);
    // A weak pointer, so that a waiting step does not keep the connection alive. The step locks it
    // for as long as Slice runs and does nothing once the connection is gone.
    std::weak_ptr<SimConnection> weak = connection_.shared_from_this();
    connection_.WhenWritten(kSlicesAhead, [this, weak, job] {
      // Posting also keeps Slice from running inside itself, should the callback be called at
      // once.
      boost::asio::post(connection_.Io(), [this, weak, job] {
        if (auto alive = weak.lock()) Slice(job);
      });
    });
  }

  SimConnection& connection_;
  std::map<uint32_t, std::shared_ptr<Job>> jobs_;
  // The key, slices and counts describe one answer and must change together.
  std::string recordedKey_;
  std::shared_ptr<const Slices> recorded_;
  std::vector<int64_t> recordedCounts_;
  std::unique_ptr<Movement> movement_;
  // The seed `movement_` was built from; it means nothing while that is null.
  uint32_t seed_ = 0;
};

// One piece that doesn't start with a finite number empties the whole list, which the caller then
// refuses as too short. So "1,,2" gives nothing, while "1,2," gives two values. Values past 4096
// are dropped.
std::vector<double> Degrees(std::string_view text) {
  std::vector<double> values;
  std::istringstream stream{std::string(text)};
  std::string item;
  while (std::getline(stream, item, ',') && values.size() < 4096) {
    char* end = nullptr;
    const double value = std::strtod(item.c_str(), &end);
    if (end == item.c_str() || !std::isfinite(value)) return {};
    values.push_back(value);
  }
  return values;
}

// Two points: the rectangle they span; more: the polygon (even-odd rule).
bool Inside(const std::vector<double>& lngs, const std::vector<double>& lats, double lng, double lat) {
  // The two corners may come in either order, and the border counts as inside.
  if (lngs.size() == 2) {
    return lng >= std::min(lngs[0], lngs[1]) && lng <= std::max(lngs[0], lngs[1]) &&
           lat >= std::min(lats[0], lats[1]) && lat <= std::max(lats[0], lats[1]);
  }
  bool inside = false;
  // `j` trails `i` by one and starts at the last point, which closes the polygon.
  for (size_t i = 0, j = lngs.size() - 1; i < lngs.size(); j = i++) {
    // Counts the edges crossed to the right of the point. A level edge fails the first test, so
    // the division is never by zero. For the square from 0,0 to 10,10 and the point 5,5, the left
    // edge gives 5 < 0 and the right one 5 < 10: one crossing, so inside.
    if ((lats[i] > lat) != (lats[j] > lat) &&
        lng < (lngs[j] - lngs[i]) * (lat - lats[i]) / (lats[j] - lats[i]) + lngs[i]) {
      inside = !inside;
    }
  }
  return inside;
}

}  // namespace

std::unique_ptr<SimFamily> MakeSimTrackQueries(SimConnection& connection) {
  return std::make_unique<SimTrackQueries>(connection);
}

std::string TrackInFenceJson(const rapidjson::Value& request, SimHost& host, int company) {
  const SimSettings settings = host.Settings();
  const int64_t begin = wiroxwire::ParseTimeText(WireFrame::String(request, "begin"));
  const int64_t end = wiroxwire::ParseTimeText(WireFrame::String(request, "end"));
  const std::vector<double> lngs = Degrees(WireFrame::String(request, "longitudes"));
  const std::vector<double> lats = Degrees(WireFrame::String(request, "latitudes"));
  if (settings.trackResult != 0) return "{\"result\":" + std::to_string(settings.trackResult) + "}";
  // Inside reads both lists by the same index, so they must be equally long.
  if (begin < TrackHistory::kRouteEpoch || end < begin || end - begin > kMaxFenceSeconds || lngs.size() < 2 ||
      lngs.size() != lats.size()) {
    return "{\"result\":" + std::to_string(kSimBadParameter) + "}";
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("result");
  w.Int(0);
  w.Key("data");
  w.StartArray();
  const Movement movement(settings.seed);
  const Fleet& fleet = host.GetFleet();
  auto ids = request.IsObject() ? request.FindMember("devices") : rapidjson::Value::ConstMemberIterator();
  std::vector<int> wanted;
  // Only ids written as strings count. Without such a list `wanted` stays empty, and the answer is
  // a result of 0 with no visits.
  if (request.IsObject() && ids != request.MemberEnd() && ids->value.IsArray()) {
    for (const auto& id : ids->value.GetArray()) {
      if (id.IsString()) wanted.push_back(std::atoi(id.GetString()));
    }
  }
  for (size_t i = 0; i < fleet.vehicles.size(); ++i) {
    const SimVehicle& vehicle = fleet.vehicles[i];
    if (company != 0 && vehicle.company != company) continue;
    for (const SimDevice& device : vehicle.devices) {
      if (std::find(wanted.begin(), wanted.end(), device.id) == wanted.end()) continue;
      const Route route = movement.RouteOf(static_cast<int>(i));
      bool in = false;
      int64_t enterTime = 0;
      VehicleStatus enterAt;
      // Writes one visit, taking the enter time and place as they stand at the call. A null
      // `exitAt` means that no exit was seen, and all exit fields become 0. Degrees go out as
      // rounded millionths: 12.345678 becomes 12345678.
      auto emit = [&](int64_t exitTime, const VehicleStatus* exitAt) {
        w.StartObject();
        w.Key("devId");
        w.Int(device.id);
        w.Key("enter");
        w.Uint(wiroxwire::PackTime(enterTime));
        w.Key("exit");
        w.Uint(exitAt != nullptr ? wiroxwire::PackTime(exitTime) : 0);
        w.Key("enterLng");
        w.Int(static_cast<int>(std::lround(enterAt.lng * 1e6)));
        w.Key("enterLat");
        w.Int(static_cast<int>(std::lround(enterAt.lat * 1e6)));
        w.Key("exitLng");
        w.Int(exitAt != nullptr ? static_cast<int>(std::lround(exitAt->lng * 1e6)) : 0);
        w.Key("exitLat");
        w.Int(exitAt != nullptr ? static_cast<int>(std::lround(exitAt->lat * 1e6)) : 0);
        w.EndObject();
      };
      // With samples outside, inside, inside, outside, one visit is written, entered at begin + 30
      // and left at begin + 90. A vehicle inside at its first online sample enters at that
      // sample's time.
      for (int64_t time = begin; time <= end; time += kFenceStep) {
        const VehicleStatus status = movement.At(route, static_cast<double>(time - TrackHistory::kRouteEpoch));
        // Leaves `in` as it was, so a visit goes on across an offline gap and ends at the first
        // online sample outside.
        if (!status.online) continue;
        const bool inside = Inside(lngs, lats, status.lng, status.lat);
        if (inside && !in) {
          enterTime = time;
          enterAt = status;
        } else if (!inside && in) {
          emit(time, &status);
        }
        in = inside;
      }
      // Still inside at the last online sample: the visit is written without an exit.
      if (in) emit(0, nullptr);
    }
  }
  w.EndArray();
  w.EndObject();
  return buffer.GetString();
}

}  // namespace qorvisim
