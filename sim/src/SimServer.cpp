/*
 * Simulates a vehicle-tracking platform over TLS for a configured fleet. One network thread runs
 * the io_context: it accepts connections, advances the simulated clock on a timer, and pushes
 * positions, online changes and alarms to the connections that watch a device. Connections come
 * back through the SimHost interface for login data, device lists, status answers and alarm
 * confirmations. Calls from other threads are mostly posted to the network thread and waited for,
 * while settings, captured frames and the last tick are guarded by mutexes. Start has to succeed
 * before those posted calls can be answered, and Stop joins the thread.
 */
#include "SimServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "Certificate.h"
#include "DeviceConfigFile.h"
#include "Geocoding.h"
#include "JsonFields.h"
#include "ListInParts.h"
#include "Movement.h"
#include "RecordArchive.h"
#include "SceneEncoder.h"
#include "ScramSha256.h"
#include "SimConnection.h"
#include "TrackHistory.h"
#include "TrackPoint.h"
#include "WireFrame.h"
#include "XmlQuery.h"
#include "qw/host/UsableProcessors.h"

namespace qorvisim {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

namespace {

// SendAlarm drops the oldest alarm beyond this count. The urgent-alarm query and confirmations
// search what is left, so confirming an alarm that has dropped out is answered with kUnknownAlarm.
constexpr size_t kRecentAlarms = 500;
// The answer to a confirmation of an alarm the server does not know.
constexpr int kUnknownAlarm = 1;

// The alarm types the random events draw from.
const int kAlarmTypes[] = {2, 11, 38, 49, 52, 113, 116, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212};
// The alarms the urgent-alarm query returns: emergency and urgent alarms.
bool IsUrgent(int type) { return type == 2 || type == 52; }
// Device events (113) of the random alarms: a door's passenger count, a
// pupil getting on or off the school bus.
const int kDeviceEventInfos[] = {15, 51};
constexpr int kTypeDeviceEvent = 113;
constexpr int kTypePicture = 38;
// A picture alarm names this many pictures on the web server.
constexpr int kAlarmPictures = 2;
constexpr char kAlarmPictureFolder[] = "/alarmpic/";
// A driver-assistance alarm (forward collision) and its picture attachment.
constexpr int kTypeAdas = 49;
constexpr int kAdasForwardCollision = 1;
constexpr int kTypeAdasAttachment = 130;
// A device's coming online and going offline, told at once.
constexpr int kTypeDeviceOnline = 17;
constexpr int kTypeDeviceOffline = 67;
// Differs from both 0 and 1, so a vehicle's first push goes out even when it is offline and does
// not count as a change.
constexpr int8_t kNotPushed = -1;

// What an alarm may carry beyond its type: the key that links an ADAS alarm
// and its attachment, the attachment's file and its description.
struct AlarmExtras {
  // 0 means no link, and AlarmData then leaves the member out.
  int attachKey = 0;
  // Written as param0 to param3, and only when imgFile is set.
  int param[4] = {};
  // A non-empty name marks the record as an attachment: AlarmData then draws no random number and
  // adds no web picture paths.
  std::string imgFile;
};

// What the device writes into the alarm's description: "0,up,down,door,
// position,0,inside" for a passenger count, "pupil,kind,y-m-d-h-m-s[,seconds]"
// for the school bus (kind 0 on, 1 off, 2 stayed on for the seconds), else a
// plain text.
std::string AlarmDescription(int type, int info, std::time_t when, uint32_t draw) {
  // One draw feeds all three numbers through different bits. With draw 4660: 4660 % 9 = 7 up, 291
  // % 7 = 4 down, 10 + 18 % 30 = 28 inside, giving "0,7,4,door1,front,0,28".
  if (type == kTypeDeviceEvent && info == 15) {
    return "0," + std::to_string(draw % 9) + "," + std::to_string((draw >> 4) % 7) + ",door1,front,0," +
           std::to_string(10 + (draw >> 8) % 30);
  }
  if (type == kTypeDeviceEvent && info == 51) {
    std::tm parts{};
    localtime_r(&when, &parts);
    char stamp[40];
    // tm counts months from 0 and years from 1900. The stamp is joined by dashes throughout, so it
    // remains one field of the comma-separated text.
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d-%02d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    // With draw 4661 the kind is 4661 % 3 = 2, the pupil 1 + 291 % 40 = 12 and the stay 60 + 18 %
    // 600 = 78 seconds: "Pupil 12,2,<stamp>,78". Kinds 0 and 1 end at the stamp.
    const int kind = static_cast<int>(draw % 3);
    std::string text = "Pupil " + std::to_string(1 + (draw >> 4) % 40) + "," + std::to_string(kind) + "," + stamp;
    if (kind == 2) text += "," + std::to_string(60 + (draw >> 8) % 600);
    return text;
  }
  // The other alarms bring no text of their own: the client's alarm
  // plug-in describes them in the operator's language.
  if (type == kTypePicture) return "CH" + std::to_string(1 + draw % 4);
  return std::string();
}

// A template because BuildDevicesJson writes through a writer over StringOutput, while the other
// callers use one over a StringBuffer.
template <class AnyWriter>
void Key(AnyWriter& w, const char* name) {
  w.Key(name);
}

// Local time in a fixed 19-character form. ParseTimeText reads this same form back for routeStart_
// and NowCalendarSeconds, so a change of format here has to be matched there.
std::string TimeText(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::string Hex(const std::string& raw) {
  static const char* kHex = "0123456789abcdef";
  std::string text;
  // The unsigned type keeps c >> 4 within 0 to 15; a signed byte above 0x7f would index before the
  // table. Byte 0xAF becomes "af", so the text is twice as long as the input.
  for (unsigned char c : raw) {
    text += kHex[c >> 4];
    text += kHex[c & 15];
  }
  return text;
}

// The first status word: a valid fix (bit 0), ACC (bit 1), the storage
// medium (bits 8-9: 1 normal, 2 faulty), the stopped bit (13) of a parked vehicle and the
// speeding bit (14).
int64_t StatusWord1(const VehicleStatus& status) {
  // Example: normal storage, ACC on and speeding give 1 + 256 + 2 + 16384 = 16643.
  int64_t word = 1 | (status.alarms.storageFault ? 2 << 8 : 1 << 8);
  if (status.acc) word |= 1 << 1;
  if (status.parkingSeconds > 0) word |= 1 << 13;
  if (status.speeding) word |= 1 << 14;
  return word;
}

// The "qorviStatus" member: the four status words.
void WriteStatusWords(Writer& w, const VehicleStatus& status) {
  Key(w, "qorviStatus");
  w.StartObject();
  Num(w, "status0", StatusWord1(status));
  Num(w, "status1", status.alarms.conditions);
  Num(w, "status2", status.alarms.channels);
  Num(w, "status3", 0);
  w.EndObject();
}

// Members of a "state" object and a "stateEx" object for one vehicle.
void WriteState(Writer& w, const VehicleStatus& status, const std::string& time) {
  // The caller must have an object open, since two members are added to it. It also passes the
  // time text in, so that all devices written in one go carry the same time.
  Key(w, "state");
  w.StartObject();
  Str(w, "dateTime", time);
  Real(w, "speed", status.speedKmh);
  // Rounded to hundredths: 41.237 litres becomes 4124 / 100 = 41.24.
  Real(w, "fuel", std::round(status.fuelLitres * 100) / 100);
  Real(w, "mileage", status.mileageKm);
  Num(w, "angle", status.angle);
  Num(w, "mapType", 1);
  Num(w, "networkType", status.networkType);
  Num(w, "parkingTime", status.parkingSeconds);
  Num(w, "obdRpm", status.engineRpm);
  Num(w, "obdSpeed", std::lround(status.speedKmh));
  Key(w, "qorviTempSensors");
  w.StartObject();
  Num(w, "sensor0", status.engineTenths);
  Num(w, "sensor1", status.cargoTenths);
  w.EndObject();
  Num(w, "altitude", 30);
  Key(w, "loc");
  w.StartObject();
  Real(w, "lat", status.lat);
  Real(w, "lng", status.lng);
  w.EndObject();
  WriteStatusWords(w, status);
  w.EndObject();
  Key(w, "stateEx");
  w.StartObject();
  Num(w, "nGPSSatelliteCount", status.satellites);
  Real(w, "GpsHDOP", 0.9);
  w.EndObject();
}

// "IO1", "IO2", ... up to `count`.
std::vector<std::string> NumberedNames(const char* prefix, int count) {
  std::vector<std::string> names;
  // A count of zero or less gives an empty list, which is written as an empty array.
  for (int k = 1; k <= count; ++k) names.push_back(prefix + std::to_string(k));
  return names;
}

// A rapidjson output stream appending to a string: a large answer is written
// once, into the string it is sent from.
class StringOutput {
 public:
  using Ch = char;
  // Holds a reference, so the string must outlive the writer. Ch, Put and Flush are what
  // rapidjson's Writer asks of an output stream.
  explicit StringOutput(std::string& out) : out_(out) {}
  void Put(char c) { out_.push_back(c); }
  // Nothing is buffered here, so there is nothing to flush when the writer finishes the root
  // value.
  void Flush() {}

 private:
  std::string& out_;
};

// Copies the text out, so the result may outlive the buffer.
std::string Done(rapidjson::StringBuffer& buffer) { return std::string(buffer.GetString(), buffer.GetSize()); }
// Borrows the buffer's memory: the view is good only while the buffer exists and is not written
// to.
std::string_view View(const rapidjson::StringBuffer& buffer) { return {buffer.GetString(), buffer.GetSize()}; }

// {"result":0,"data":[...]} with the items written by `items`.
template <class Items>
std::string ResultList(Items items) {
  // `items` is called with the array already open and must write complete values into it. Writing
  // none gives an empty "data" list.
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  Num(w, "result", 0);
  Key(w, "data");
  w.StartArray();
  items(w);
  w.EndArray();
  w.EndObject();
  return Done(buffer);
}

// {"result":0,"data":[...]} around a list written apart.
}  // namespace

// Has to be owned by a shared_ptr: Start, Accept and the ticker call shared_from_this so that
// pending handlers keep the server alive. Members without a mutex belong to the network thread
// once it runs, so other threads must reach them through OnIo.
class SimServerImpl : public std::enable_shared_from_this<SimServerImpl>, public SimHost {
 public:
  // Members are built in the order they are declared, whatever the order of this list. Several
  // depend on it: settings_ reads options_, acceptor_ needs io_, routeStart_ needs startTime_ and
  // tasks_ needs fleet_. Movement and random events take the same seed from the settings.
  SimServerImpl(Fleet fleet, SimOptions options)
      : fleet_(std::move(fleet)),
        options_(std::move(options)),
        settings_(options_.settings),
        ssl_(asio::ssl::context::tls_server),
        acceptor_(io_),
        movement_(options_.settings.seed),
        random_(options_.settings.seed),
        secret_(wiroxwire::ScramSha256::RandomBytes(32)),
        startTime_(options_.startTime != 0 ? static_cast<std::time_t>(options_.startTime) : std::time(nullptr)),
        routeStart_(static_cast<double>(wiroxwire::ParseTimeText(TimeText(startTime_)) - TrackHistory::kRouteEpoch)),
        tasks_(fleet_, options_.settings.seed) {
    for (const SimGroup& group : fleet_.groups) {
      parentOf_[group.id] = group.parent;
      groupName_[group.id] = group.name;
    }
    for (const SimVehicle& vehicle : fleet_.vehicles) {
      // Indexes every device, not just a vehicle's first, so that alarms and queries find the
      // company by device alone. If an idno occurs twice, the later vehicle wins.
      for (const SimDevice& device : vehicle.devices) companyOfDevice_[device.idno] = vehicle.company;
    }
  }

  // Runs on the caller's thread. Each failure returns false before the network thread exists, so a
  // later Stop finds nothing to join.
  bool Start(std::string* error) {
    std::string keyPath, certPath;
    if (!Certificate::Ensure(options_.dataDir, &keyPath, &certPath, error)) return false;
    if (!tasks_.Load(options_.dataDir, error, startTime_)) return false;
    std::string mapError;
    // Map data is optional: without a directory it is not tried, and a failed load is only logged,
    // since the server works without addresses.
    if (!options_.mapDataDir.empty() && !geocoding_.Load(options_.mapDataDir, &mapError)) {
      std::cerr << "qorvi-sim: addresses unknown: " << mapError << std::endl;
    }
    // tls_server negotiates a version with the client; this sets TLS 1.2 as the lowest one
    // accepted.
    SSL_CTX_set_min_proto_version(ssl_.native_handle(), TLS1_2_VERSION);
    beast::error_code code;
    ssl_.use_certificate_chain_file(certPath, code);
    // Each step runs only if the one before left `code` clear, so the message below names the
    // first error and no later call overwrites it.
    if (!code) ssl_.use_private_key_file(keyPath, asio::ssl::context::pem, code);
    if (code) {
      *error = "cannot load the key and certificate: " + code.message();
      return false;
    }
    // The overload taking `code` does not throw on a malformed address, so the check below must
    // come before the endpoint is used.
    tcp::endpoint endpoint(asio::ip::make_address(options_.address, code), options_.port);
    if (code) {
      *error = "bad listen address " + options_.address;
      return false;
    }
    acceptor_.open(endpoint.protocol(), code);
    // Must be set before bind: it lets a restarted server take the port while old connections on
    // it are still in TIME_WAIT.
    if (!code) acceptor_.set_option(asio::socket_base::reuse_address(true), code);
    if (!code) acceptor_.bind(endpoint, code);
    if (!code) acceptor_.listen(asio::socket_base::max_listen_connections, code);
    if (code) {
      *error = "cannot listen on " + options_.address + ":" + std::to_string(options_.port) + ": " + code.message();
      return false;
    }
    // With port 0 in the options the system picks a free one, so the real number is read back from
    // the socket.
    port_ = acceptor_.local_endpoint().port();
    // The lists are built while the network thread does not exist yet, so the fleet is read
    // without competition. Accept then gives the io_context work before run() starts; with none,
    // run() would return at once and the thread would end.
    PrepareLoginLists();
    Accept();
    ArmTicker();
    auto self = shared_from_this();
    // The captured pointer keeps the server alive for as long as the thread runs, even if its
    // owner has let go.
    thread_ = std::thread([self] { self->io_.run(); });
    return true;
  }

  void Stop() {
    // Makes a second Stop, or one after a failed Start, do nothing. The call must come from
    // another thread, because join waits for the network thread to finish.
    if (!thread_.joinable()) return;
    auto self = shared_from_this();
    // Posted so that the acceptor, the ticker and the connections are touched on the thread that
    // uses them. The stop comes last, after the closes have been issued.
    asio::post(io_, [self] {
      beast::error_code ignored;
      self->acceptor_.close(ignored);
      if (self->ticker_) self->ticker_->cancel();
      for (auto& weak : self->connections_) {
        if (auto connection = weak.lock()) connection->Close();
      }
      self->io_.stop();
    });
    thread_.join();
    // The aborted operations' handlers hold the server: run them, or the
    // server, its connections and their TLS streams outlive it.
    io_.restart();
    // poll runs what is ready and returns without waiting for more. Without the restart before it
    // the stopped context would run nothing.
    io_.poll();
  }

  unsigned short Port() const { return port_; }

  // Returns a copy, so callers work on one consistent state without holding the lock. It must not
  // be called with settingsMutex_ held: the mutex is not recursive.
  SimSettings Settings() const override {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    return settings_;
  }

  // `change` runs under the lock and must not call back into anything that takes settingsMutex_,
  // such as Settings.
  void Update(const std::function<void(SimSettings&)>& change) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    const SimSettings before = settings_;
    change(settings_);
    offlineSpells_ = settings_.offlineSpells;
    // The lists are rewritten on the next request, not here. A connection still sending an old
    // list holds its own shared pointer to it, so clearing the map does not pull the text away.
    if (!SameDeviceLists(before, settings_)) devicesJson_.clear();
  }

  // What the device lists are written from, of the settings.
  static bool SameDeviceLists(const SimSettings& a, const SimSettings& b) {
    // A setting that BuildDevicesJson comes to depend on must be compared here as well, or the
    // cached lists keep the old value. offlineSpells counts because the lists carry each vehicle's
    // online flag.
    return a.longText == b.longText && a.svrVersion == b.svrVersion && a.offlineSpells == b.offlineSpells;
  }

  // Runs `fn` on the network thread and blocks until its result is there; an exception from `fn`
  // is rethrown to the caller by the future. It needs the thread to be running and must not be
  // called from it: the posted task would wait behind the handler that is waiting for it.
  template <class Fn>
  auto OnIo(Fn&& fn) {
    using Result = decltype(fn());
    // A packaged_task can only be moved; sharing it lets the posted lambda be copied and still run
    // the one task.
    auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<Fn>(fn));
    auto future = task->get_future();
    asio::post(io_, [task] { (*task)(); });
    return future.get();
  }

  void Tick(double seconds) {
    // Capturing by reference works here and in the calls below because OnIo does not return before
    // the lambda has finished.
    OnIo([&] { Advance(seconds); });
  }

  // Every device of the vehicle whose device `idno` names goes offline (or
  // back to what its movement says) and pushes its state at once.
  bool SetOnline(const std::string& idno, bool online) {
    // Any device of the vehicle may be named, and the whole vehicle changes. An unknown idno
    // changes nothing and gives false.
    return OnIo([&] {
      bool found = false;
      const std::string time = TimeText(startTime_ + static_cast<std::time_t>(clock_));
      for (size_t i = 0; i < fleet_.vehicles.size(); ++i) {
        const auto& devices = fleet_.vehicles[i].devices;
        if (std::none_of(devices.begin(), devices.end(), [&](const SimDevice& d) { return d.idno == idno; })) continue;
        found = true;
        const int index = static_cast<int>(i);
        if (online) {
          takenOffline_.erase(index);
        } else {
          takenOffline_.insert(index);
        }
        // Comes after takenOffline_ was changed, because PushState works out the new state from it
        // through StatusAt.
        PushState(index, time);
      }
      // A vehicle that is back online can take configuration tasks that were waiting for it,
      // without waiting for the next tick.
      DeliverOfflineTasks();
      std::lock_guard<std::mutex> lock(settingsMutex_);
      // The cached lists carry the online flag, so they are dropped and written anew for the next
      // login.
      devicesJson_.clear();
      return found;
    });
  }

  void RaiseAlarm(const std::string& idno, int type, int info) {
    OnIo([&] {
      // An idno that no vehicle carries raises nothing. Type 49 also sends its attachment, as in
      // the random events.
      for (size_t i = 0; i < fleet_.vehicles.size(); ++i) {
        for (const SimDevice& device : fleet_.vehicles[i].devices) {
          if (device.idno == idno) SendAnyAlarm(static_cast<int>(i), device.idno, type, info);
        }
      }
    });
  }

  void InjectPush(const std::string& push, const std::string& idno, const std::string& text) {
    OnIo([&] {
      for (const SimVehicle& vehicle : fleet_.vehicles) {
        for (const SimDevice& device : vehicle.devices) {
          // The text goes out as the push's body unchanged. Connections that do not watch the
          // device do not get it, as with any other push.
          if (device.idno == idno) Broadcast(idno, vehicle.company, push.c_str(), text);
        }
      }
    });
  }

  void EndSessions(int code) {
    OnIo([&] {
      for (auto& weak : connections_) {
        if (auto connection = weak.lock()) connection->EndSession(code);
      }
    });
  }

  void DropConnections() {
    OnIo([&] {
      for (auto& weak : connections_) {
        if (auto connection = weak.lock()) connection->Close();
      }
    });
  }

  // Has its own mutex instead of going through OnIo, so a reader does not wait for a running tick
  // to end.
  PushedTick LastTick() const {
    std::lock_guard<std::mutex> lock(lastTickMutex_);
    return lastTick_;
  }

  int Connections() {
    return OnIo([&] {
      int count = 0;
      // Ended connections leave expired pointers behind until the next accept clears them, so they
      // must not be counted.
      for (auto& weak : connections_) count += weak.expired() ? 0 : 1;
      return count;
    });
  }

  void SetCapture(bool on) {
    std::lock_guard<std::mutex> lock(captureMutex_);
    capture_ = on;
    // Cleared when switching on and when switching off, so Received has to be read before the
    // capture is turned off.
    received_.clear();
  }

  std::vector<std::string> Received() const {
    std::lock_guard<std::mutex> lock(captureMutex_);
    return received_;
  }

  // Sends `count` position pushes at once without moving clock_, and returns how many were queued
  // over all connections: 10 pushes that 3 connections watch give 30. Positions come straight from
  // movement_, so a vehicle held offline by SetOnline is not treated specially.
  int Burst(int count) {
    return OnIo([&] {
      std::string time = TimeText(startTime_ + static_cast<std::time_t>(clock_));
      int queued = 0;
      size_t vehicle = 0, device = 0;
      for (int n = 0; n < count && !fleet_.vehicles.empty(); ++n) {
        const int index = static_cast<int>(vehicle);
        // Each push looks a millisecond further along the route than the one before.
        queued += SendDeviceGps(index, fleet_.vehicles[vehicle].devices[device], movement_.At(index, routeStart_ + clock_ + n * 0.001),
                                time);
        // Goes through a vehicle's devices, then to the next vehicle, and round again. With
        // vehicles of 2 and 1 devices, four pushes go to first/0, first/1, second/0, first/0. Each
        // vehicle must have at least one device.
        if (++device == fleet_.vehicles[vehicle].devices.size()) {
          device = 0;
          vehicle = (vehicle + 1) % fleet_.vehicles.size();
        }
      }
      return queued;
    });
  }

  int AlarmBurst(int count, int type) {
    return OnIo([&] {
      int queued = 0;
      for (int n = 0; n < count && !fleet_.vehicles.empty(); ++n) {
        const int index = n % static_cast<int>(fleet_.vehicles.size());
        // Takes the vehicles in turn, each by its first device. Calling SendAlarm directly means
        // type 49 brings no attachment here. The alarms are also kept in alarms_, so a long burst
        // pushes out earlier ones.
        queued += SendAlarm(index, fleet_.vehicles[static_cast<size_t>(index)].devices.front().idno, type, 0);
      }
      return queued;
    });
  }

  Fleet CurrentFleet() {
    // Copied on the network thread, because SetVerifier changes the users there.
    return OnIo([&] { return fleet_; });
  }

  // ---- SimHost: what connections ask of the server (network thread) ----

  const Fleet& GetFleet() const override { return fleet_; }

  void Capture(std::string_view frame) override {
    std::lock_guard<std::mutex> lock(captureMutex_);
    // The frame is copied, as the list outlives the view.
    if (capture_) received_.emplace_back(frame);
  }

  // A user who is unknown, or whose stored verifier cannot be parsed, gets a decoy made from the
  // name and the random secret of this run, so the caller has a verifier to work with in each
  // case.
  wiroxwire::ScramVerifier VerifierFor(const std::string& user) const override {
    if (const SimUser* found = fleet_.FindUser(user)) {
      if (auto verifier = wiroxwire::ScramSha256::ParseVerifier(found->verifier)) return *verifier;
    }
    return wiroxwire::ScramSha256::DecoyVerifier(user, secret_);
  }

  void SetVerifier(const std::string& user, const std::string& verifier) override {
    // Changes the fleet in memory; an unknown name changes nothing.
    for (SimUser& entry : fleet_.users) {
      if (entry.name == user) entry.verifier = verifier;
    }
  }

  // 24 random bytes give a token of 48 hex characters.
  std::string NewToken() const override { return Hex(wiroxwire::ScramSha256::RandomBytes(24)); }

  void OfferUploadTicket(const std::string& ticket, std::weak_ptr<UploadWriter> writer) override {
    // Tickets whose writer has ended without being claimed are swept out at each new offer, so
    // that they do not pile up.
    std::erase_if(uploadTickets_, [](const auto& entry) { return entry.second.expired(); });
    uploadTickets_[ticket] = std::move(writer);
  }

  // A ticket works once: it is removed as it is taken, and a second attempt gets an empty pointer.
  // The caller still has to lock the result, since the writer may have ended meanwhile.
  std::weak_ptr<UploadWriter> TakeUploadTicket(const std::string& ticket) override {
    auto found = uploadTickets_.find(ticket);
    if (found == uploadTickets_.end()) return {};
    // Moved out before the erase below destroys the entry.
    std::weak_ptr<UploadWriter> writer = std::move(found->second);
    uploadTickets_.erase(found);
    return writer;
  }

  std::string AppInfoJson() const override {
    // One copy for the whole answer, so that its members all come from the same state of the
    // settings.
    SimSettings s = Settings();
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    Num(w, "build", s.build);
    // A web port of 0 in the settings stands for the port this server listens on.
    Num(w, "webPort", s.webPort != 0 ? s.webPort : port_);
    Str(w, "webHost", "");
    // Alarm confirmations come to this server too.
    Str(w, "secondHost", (s.alarmHandleHttps ? "https://" : "") + options_.address);
    Num(w, "utf8", s.utf8);
    Num(w, "clientVersion", s.clientVersion);
    w.EndObject();
    return Done(buffer);
  }

  std::string UserInfoJson(const SimUser& user) const override {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    Num(w, "capability", user.capability);
    Num(w, "restricted", user.restricted);
    Str(w, "rights", user.rights);
    Num(w, "account", user.account);
    Num(w, "company", user.company);
    Key(w, "funcFlags");
    w.StartArray();
    for (int i = 0; i < 28; ++i) w.Int(1);
    w.EndArray();
    // The user's own stored configuration goes first, then the fleet's region. The record is
    // binary, hence the Base64 in the JSON.
    std::string mapConfig = tasks_.StoredMapConfig(user.name);
    if (mapConfig.empty()) mapConfig = FleetMapConfig();
    Str(w, "mapConfig", wiroxwire::ScramSha256::Base64Encode(mapConfig));
    w.EndObject();
    return Done(buffer);
  }

  // A user who never set a map centre starts on the fleet's region.
  std::string FleetMapConfig() const {
    constexpr int32_t kRegionZoom = 12;
    constexpr size_t kUserMapConfigBytes = 144;
    std::string record(kUserMapConfigBytes, '\0');
    // Longitude, latitude and zoom as 32-bit integers, the degrees in millionths: 114.05 becomes
    // 114050000. Even 180 degrees stays well within 32 bits.
    const int32_t values[3] = {static_cast<int32_t>(std::lround(movement_.CenterLng() * 1e6)),
                               static_cast<int32_t>(std::lround(movement_.CenterLat() * 1e6)), kRegionZoom};
    // The three values fill bytes 4 to 15 in the machine's byte order; the rest of the record
    // stays zero.
    std::memcpy(record.data() + 4, values, sizeof(values));
    return record;
  }

  int64_t NowCalendarSeconds() const override {
    // Goes through the local date-time text, as routeStart_ does, so the result counts calendar
    // time as the pushes show it and is not startTime_ plus the clock.
    return wiroxwire::ParseTimeText(TimeText(startTime_ + static_cast<std::time_t>(clock_)));
  }

  std::shared_ptr<const std::string> DevicesJson(int company) override {
    // Read before the lock is taken, because Settings locks the same mutex. For the same reason
    // BuildDevicesJson gets the settings as an argument.
    SimSettings s = Settings();
    std::lock_guard<std::mutex> lock(settingsMutex_);
    auto& json = devicesJson_[company];
    // Built at the first request and then shared. Positions and online flags in it are those of
    // that moment, until SetOnline or a settings change drops the list.
    if (!json) json = std::make_shared<const std::string>(BuildDevicesJson(s, company));
    return json;
  }

  // The fleet's devices do not change: written once a company.
  std::shared_ptr<const std::string> DeviceAttributesJson(int company) override {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    auto& json = attributesJson_[company];
    if (!json) json = std::make_shared<const std::string>(BuildDeviceAttributesJson(company));
    return json;
  }

  // A real platform has its lists ready when a client asks: the lists each
  // user of the fleet loads at login are written before the first client
  // can connect, not while the login waits for them.
  void PrepareLoginLists() {
    // The set makes each company's lists be written once, however many users it has.
    std::set<int> companies;
    for (const SimUser& user : fleet_.users) companies.insert(user.company);
    for (int company : companies) {
      DevicesJson(company);
      DeviceAttributesJson(company);
    }
  }

  std::string BuildDeviceAttributesJson(int company) const {
    return ResultList([&](Writer& w) {
      for (const SimVehicle& vehicle : fleet_.vehicles) {
        if (!Sees(company, vehicle.company)) continue;
        for (const SimDevice& device : vehicle.devices) {
          w.StartObject();
          Str(w, "DevIDNO", device.idno);
          Str(w, "IMEI", "86" + device.idno + "00000");
          Str(w, "ICCID", "8986" + device.sim);
          Str(w, "TerminalModel", device.type == 1 ? "MDVR-8" : "GPS-2");
          Str(w, "DevSoftwareVersion", "V3.2.1");
          w.EndObject();
        }
      }
    });
  }

  ListText StatusJson(const std::vector<std::string>& only, int company) const override {
    // Holds views into `only` instead of copies, for quick lookups when many devices are asked
    // for. An empty `only` means all devices the company may see.
    const std::unordered_set<std::string_view> wanted(only.begin(), only.end());
    const std::string time = TimeText(startTime_ + static_cast<std::time_t>(clock_));
    return ListInParts(
        fleet_.vehicles.size(), qw::host::UsableProcessors(),
        [&](ListWriter& w, size_t begin, size_t end) {
          // Works on one range of vehicle indexes and only reads shared state, so one range does
          // not depend on another. The time was formatted beforehand and is the same in all of
          // them.
          for (size_t i = begin; i < end; ++i) {
            if (!Sees(company, fleet_.vehicles[i].company)) continue;
            const VehicleStatus status = StatusAt(static_cast<int>(i));
            for (const SimDevice& device : fleet_.vehicles[i].devices) {
              if (!wanted.empty() && wanted.count(device.idno) == 0) continue;
              w.StartObject();
              Str(w, "devIDNO", device.idno);
              Num(w, "online", status.online ? 1 : 0);
              WriteState(w, status, time);
              w.EndObject();
            }
          }
        },
        R"({"result":0,"data":)", "}");
  }

  // The kind decides what goes into "data"; a name that matches no branch gives an empty list, not
  // an error.
  std::string ListJson(const char* what, const SimUser& user) const override {
    std::string kind(what);
    const int company = user.company;
    return ResultList([&](Writer& w) {
      if (kind == "arm-shield") {
        // The optional tells a user who stored nothing, and gets the fleet's shields, from one who
        // stored an empty list, which is kept as it is.
        const std::optional<std::vector<int>> own = tasks_.StoredAlarmShield(user.name);
        for (int shield : own ? *own : fleet_.shields) w.Int(shield);
      } else if (kind == "map-tab") {
        auto tab = [&](const SimMapTab& each) {
          w.StartObject();
          MapTabFields(w, each);
          w.EndObject();
        };
        // The fleet's tabs cannot be removed from fleet_, so deleted ones are remembered by the
        // task desk and left out here. Stored tabs follow after them.
        for (const SimMapTab& each : fleet_.mapTabs) {
          if (!tasks_.IsMapTabDeleted(each.id)) tab(each);
        }
        for (const SimMapTab& each : tasks_.StoredMapTabs()) tab(each);
      } else if (kind == "drive-status") {
        std::map<int, const SimDriver*> drivers;
        // Pointers into fleet_ suffice, as the map lives no longer than this answer. Vehicles
        // whose driver id matches nobody are skipped.
        for (const SimDriver& driver : fleet_.drivers) drivers[driver.id] = &driver;
        for (const SimVehicle& vehicle : fleet_.vehicles) {
          auto found = drivers.find(vehicle.driver);
          if (found == drivers.end() || !Sees(company, vehicle.company)) continue;
          w.StartObject();
          Str(w, "idno", vehicle.devices.front().idno);
          Str(w, "text1", found->second->name);
          Str(w, "text2", found->second->phone);
          Str(w, "text3", "A2");
          Str(w, "text4", "在岗");
          Str(w, "text5", "On duty since 08:00");
          w.EndObject();
        }
      } else if (kind == "alarm-query") {
        // The urgent-alarm query: the urgent alarms as they were pushed, a
        // confirmed one marked as handled.
        for (const SimAlarm& alarm : alarms_) {
          if (!IsUrgent(alarm.type) || !Sees(company, CompanyOfDevice(alarm.idno))) continue;
          const std::string data = IsHandled(alarm.guid) ? HandledAlarmData(alarm.data) : alarm.data;
          w.StartObject();
          Str(w, "idno", alarm.idno);
          Key(w, "data");
          // The data is finished JSON text, so it goes in raw; written as a string it would be
          // quoted and escaped.
          w.RawValue(data.data(), data.size(), rapidjson::kObjectType);
          w.EndObject();
        }
      }
    });
  }

  bool GeocodeAnswer(std::string_view query, std::string* json) const override {
    return geocoding_.Answer(query, json);
  }

  std::string AlarmHandleAnswer(std::string_view target) override {
    // The two request paths expect different answers: "handleWay" inside "alarm" for this one, a
    // "result" number for the other.
    const bool fallback = target.rfind("/FileUploadAction_", 0) == 0;
    // Without a '?' find gives npos, and npos + 1 is 0, so the whole target is parsed as the
    // query.
    std::map<std::string, std::string> query = ParseQuery(target.substr(target.find('?') + 1));
    const int refused = Settings().alarmHandleResult;
    auto alarm = std::find_if(alarms_.begin(), alarms_.end(),
                              [&](const SimAlarm& entry) { return entry.guid == query["guid"]; });
    // A result set in the settings refuses every confirmation, known alarm or not, and is returned
    // itself. With 0 set and an unknown guid, the answer is {"result":1}.
    if (refused != 0 || alarm == alarms_.end()) {
      return fallback ? std::string("{\"alarm\":{\"handleWay\":0}}")
                      : "{\"result\":" + std::to_string(refused != 0 ? refused : kUnknownAlarm) + "}";
    }
    // A second confirmation changes nothing: the first handler stands.
    if (!IsHandled(alarm->guid)) {
      // Recorded before the push, so that the alarm already counts as handled when clients hear of
      // it.
      handledAlarms_.push_back(alarm->guid);
      PushAlarmConfirm(*alarm, query);
    }
    return fallback ? std::string("{\"alarm\":{\"handleWay\":\"1\"}}") : std::string("{\"result\":0}");
  }

  // "/alarmpic/<idno>/<alarm>-<picture>.jpg": the device's scene on the
  // picture's channel, a frame further on per alarm.
  bool AlarmPicture(std::string_view target, std::string* jpeg) const override {
    // The target must start with the folder. sizeof also counts the terminating zero, so the minus
    // 1 removes just the path's characters.
    target.remove_prefix(sizeof(kAlarmPictureFolder) - 1);
    const size_t slash = target.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string idno(target.substr(0, slash));
    unsigned alarm = 0;
    int picture = 0;
    char tail = 0;
    const std::string name(target.substr(slash + 1));
    // sscanf alone is lenient, so the name is rebuilt from the parsed numbers and compared.
    // "007-1.jpg" scans as 7 and 1 but is refused, as "7-1.jpg" is the one spelling accepted.
    if (std::sscanf(name.c_str(), "%u-%d.jp%c", &alarm, &picture, &tail) != 3 || tail != 'g' ||
        name != std::to_string(alarm) + "-" + std::to_string(picture) + ".jpg" || picture < 1 ||
        picture > kAlarmPictures) {
      return false;
    }
    for (const SimVehicle& vehicle : fleet_.vehicles) {
      for (const SimDevice& device : vehicle.devices) {
        if (device.idno != idno) continue;
        SceneRequest scene;
        scene.plate = vehicle.plate;
        // Picture 2 shows channel 1 of a device with several channels, and channel 0 of a device
        // with one. The max keeps a device without channels from causing a division by zero.
        scene.channel = (picture - 1) % std::max(1, device.channels);
        *jpeg = SnapshotJpeg(scene, static_cast<int>(alarm % 1000));
        return !jpeg->empty();
      }
    }
    return false;
  }

  // The user's texts go out as the request carried them (URL-encoded).
  void PushAlarmConfirm(const SimAlarm& alarm, std::map<std::string, std::string>& query) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    Str(w, "type", "alarm-confirm");
    Str(w, "idno", alarm.idno);
    Key(w, "data");
    w.StartObject();
    Str(w, "guid", alarm.guid);
    // operator[] adds missing entries as empty strings, which is why the map is not const. A
    // request without a type is pushed with type 0.
    Num(w, "type", std::atoi(query["type"].c_str()));
    Str(w, "userid", query["userid"]);
    Str(w, "username", query["username"]);
    Str(w, "armTime", alarm.time);
    Str(w, "HandleTime", TimeText(startTime_ + static_cast<std::time_t>(clock_)));
    w.EndObject();
    w.EndObject();
    Broadcast(alarm.idno, CompanyOfDevice(alarm.idno), "alarm-confirm", View(buffer));
  }

  std::vector<std::string> HandledAlarms() {
    // Guids in the order of their first confirmation.
    return OnIo([&] { return handledAlarms_; });
  }

  bool IsHandled(const std::string& guid) const {
    return std::find(handledAlarms_.begin(), handledAlarms_.end(), guid) != handledAlarms_.end();
  }

  // The alarm's "data" with "handleStatus": 1 on its alarm.
  static std::string HandledAlarmData(const std::string& data) {
    rapidjson::Document document;
    document.Parse(data.c_str(), data.size());
    // rapidjson asserts when a missing member or a wrong type is accessed, so the whole shape is
    // checked first. Data of another shape is returned unchanged.
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("alarms") ||
        !document["alarms"].IsArray() || document["alarms"].Empty() || !document["alarms"][0].IsObject()) {
      return data;
    }
    // The new member must use the document's own allocator, which owns the memory of its values.
    document["alarms"][0].AddMember("handleStatus", 1, document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
  }

  std::string XmlAnswer(const std::string& request, int company) const override {
    std::vector<SimAlarm> seen;
    for (const SimAlarm& alarm : alarms_) {
      // Filtered here, so the query code sees no alarm of a company the user may not see.
      if (Sees(company, CompanyOfDevice(alarm.idno))) seen.push_back(alarm);
    }
    return XmlQuery::Answer(request, fleet_, company, seen);
  }

  TaskDesk& Tasks() override { return tasks_; }

  bool TakeUserTransRefusal() override {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    // Each refusal uses up one of the configured number: with 2 set, the first two calls give true
    // and the third false.
    if (settings_.userTransRefusals <= 0) return false;
    --settings_.userTransRefusals;
    return true;
  }

  int NoteFailedLogin(const std::string& address) override {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    // A new address starts at 0, so its first failure returns 1. The count is under the mutex
    // because FailedLogins reads it from other threads.
    return ++failedLogins_[address];
  }

  void ForgetFailedLogins(const std::string& address) override {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    failedLogins_.erase(address);
  }

  int FailedLogins(const std::string& address) const {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    // find is used because operator[] would add an entry, which a const method cannot do.
    const auto found = failedLogins_.find(address);
    return found != failedLogins_.end() ? found->second : 0;
  }

  std::string DataDir() const override { return options_.dataDir; }
  // The pointer stays owned by options_; the caller must not delete it.
  MediaPasses* Passes() const override { return options_.mediaPasses.get(); }

  // A device reaching the platform takes its parameter file as it takes a
  // configuration written to it, keeping what the file does not name.
  void DeliverOfflineTasks() override {
    // Called after each tick and after SetOnline. A task whose device is offline is left as it is
    // and looked at again next time.
    for (const OflConfigTask& task : tasks_.WaitingConfigTasks()) {
      for (size_t i = 0; i < fleet_.vehicles.size(); ++i) {
        for (const SimDevice& device : fleet_.vehicles[i].devices) {
          if (device.idno == task.idno && StatusAt(static_cast<int>(i)).online) {
            tasks_.SetTaskState(task, TakeParameterFile(device, task.fileId) ? kOflTaskDone : kOflTaskFailed);
          }
        }
      }
    }
  }

  bool TakeParameterFile(const SimDevice& device, int fileId) {
    constexpr int kRefusingDigit = 7;
    std::string name;
    std::filesystem::path file;
    // Devices whose id ends in 7, such as 17, refuse the file, so that failed tasks occur too. An
    // upload that cannot be found fails in the same way.
    if (device.id % 10 == kRefusingDigit || !FindUploadedFile(options_.dataDir, fileId, &name, &file)) return false;
    const std::filesystem::path path = DeviceConfigPath(options_.dataDir, device);
    // The merged text is complete before the stream below truncates the file, so nothing that has
    // to be kept is read after it was emptied.
    const std::string config = MergeParameters(DeviceConfig(options_.dataDir, device), ReadWholeFile(file));
    std::error_code error;
    // The error is not looked at: if the folder is missing, opening the file fails and the last
    // line returns false.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << config;
    // The flush pushes buffered bytes out, so a write error shows in the result instead of being
    // lost when the stream is destroyed.
    return static_cast<bool>(out.flush());
  }

  // A vehicle's devices share its state. An unknown idno counts as offline.
  bool DeviceOnline(const std::string& idno) const override {
    for (size_t i = 0; i < fleet_.vehicles.size(); ++i) {
      for (const SimDevice& device : fleet_.vehicles[i].devices) {
        if (device.idno == idno) return StatusAt(static_cast<int>(i)).online;
      }
    }
    return false;
  }


 private:
  void Accept() {
    auto self = shared_from_this();
    // One accept is pending at a time, and its handler starts the next. Closing the acceptor in
    // Stop ends the chain with operation_aborted; after other errors accepting goes on.
    acceptor_.async_accept(io_, [self](beast::error_code error, tcp::socket socket) {
      if (error) {
        if (error != asio::error::operation_aborted) self->Accept();
        return;
      }
      auto connection = std::make_shared<SimConnection>(std::move(socket), self->ssl_, *self, self->io_);
      // Ended connections are cleared out here, so the list does not grow with every client that
      // ever came.
      std::erase_if(self->connections_, [](const std::weak_ptr<SimConnection>& weak) { return weak.expired(); });
      // Held weakly: the server can reach the connection but does not keep it alive.
      self->connections_.push_back(connection);
      connection->Run();
      self->Accept();
    });
  }

  // Each tick is due one interval after the last was due, not after it was
  // worked: with a large fleet a tick's pushes take a good part of a second,
  // and the fleet's clock would fall behind the wall clock by as much every
  // tick. A machine that stalled for longer than a tick starts again from now.
  void ArmTicker() {
    int interval = Settings().pushIntervalMs;
    // Without an interval the clock moves only through Tick. A ticker that ends here is not armed
    // again, since only Start and the ticker's own handler call this.
    if (interval <= 0) return;
    const auto period = std::chrono::milliseconds(interval);
    const auto now = asio::steady_timer::clock_type::now();
    // With a period of 1000 ms and a tick due at 10.0 s that is done at 10.4, the next is due at
    // 11.0. If it is done at 11.5, 11.0 has passed and the next is due at 12.5. At the first call
    // nextTick_ is still the clock's epoch, so in practice the count starts from now.
    nextTick_ = nextTick_ + period < now ? now + period : nextTick_ + period;
    ticker_ = std::make_unique<asio::steady_timer>(io_, nextTick_);
    auto self = shared_from_this();
    ticker_->async_wait([self, interval](beast::error_code error) {
      if (error) return;
      // An interval of 1000 ms with a speed factor of 10 moves the clock by 10 simulated seconds.
      // The factor is read at each tick, so a change takes effect with the next one.
      self->Advance(interval / 1000.0 * self->Settings().speedFactor);
      self->ArmTicker();
    });
  }

  // A user of company 0 sees every company.
  static bool Sees(int userCompany, int company) { return userCompany == 0 || userCompany == company; }

  int CompanyOfDevice(const std::string& idno) const {
    auto found = companyOfDevice_.find(idno);
    // -1 for an unknown device still passes Sees for a user of company 0.
    return found == companyOfDevice_.end() ? -1 : found->second;
  }

  // The company a group belongs to: its topmost ancestor.
  int CompanyOfGroup(int id) const {
    // A chain without a cycle visits each group at most once, so running out of steps proves a
    // cycle. Parents 5 to 3 to 1 to 0 give company 1. A parent missing from the fleet ends the
    // climb and is itself returned.
    for (size_t depth = 0; depth <= parentOf_.size(); ++depth) {
      auto found = parentOf_.find(id);
      if (found == parentOf_.end() || found->second == 0) return id;
      id = found->second;
    }
    return -1;  // a cycle in the fleet file
  }

  // Writes one entry per visible vehicle, then the groups. DevicesJson calls it with
  // settingsMutex_ held, so it must use `s` and not Settings.
  std::string BuildDevicesJson(const SimSettings& s, int company) const {
    // About what a vehicle of the generated fleets takes, so that the text
    // is seldom moved while it grows.
    constexpr size_t kBytesPerVehicle = 1024;
    std::string padding = s.longText ? std::string(120, 'x') : std::string();
    std::string json;
    json.reserve(fleet_.vehicles.size() * kBytesPerVehicle);
    StringOutput out(json);
    rapidjson::Writer<StringOutput> w(out);
    w.StartObject();
    Num(w, "result", 0);
    Key(w, "data");
    w.StartObject();
    Key(w, "devices");
    w.StartArray();
    for (size_t i = 0; i < fleet_.vehicles.size(); ++i) {
      const SimVehicle& vehicle = fleet_.vehicles[i];
      if (!Sees(company, vehicle.company)) continue;
      // The first device stands for the vehicle. It must stay a reference, because the "main" flag
      // below compares addresses.
      const SimDevice& main = vehicle.devices.front();
      VehicleStatus status = StatusAt(static_cast<int>(i));
      w.StartObject();
      Num(w, "id", vehicle.id);
      Str(w, "idno", main.idno);
      Str(w, "name", vehicle.plate + padding);
      Str(w, "sim_card", main.sim);
      Num(w, "device_type", main.type);
      Num(w, "group_id", vehicle.group);
      Num(w, "online", status.online ? 1 : 0);
      Num(w, "module", main.flags);
      Num(w, "protocol", main.protocol);
      Num(w, "factory_type", main.factoryType);
      Num(w, "factory_device_type", main.factoryDevType);
      Num(w, "disk_type", main.diskType);
      Num(w, "channel_count", main.channels);
      Num(w, "icon", vehicle.icon);
      Str(w, "remark", padding);
      Num(w, "map_valid", 1);
      // Degrees in millionths, cut off towards zero by the cast: 22.5 becomes 22500000.
      Num(w, "lng", static_cast<int64_t>(status.lng * 1000000));
      Num(w, "lat", static_cast<int64_t>(status.lat * 1000000));
      Num(w, "plate_color", 2);
      Str(w, "vehicle_color", vehicle.color);
      Str(w, "vehicle_band", vehicle.brand);
      Str(w, "vehicle_type", vehicle.kind);
      // Hides the parameter `company` for the rest of the loop body; the Sees checks before it and
      // after the loop use the parameter.
      const auto company = groupName_.find(vehicle.company);
      Str(w, "vehicle_company", company != groupName_.end() ? company->second : std::string());
      Key(w, "mdvr");
      w.StartObject();
      std::vector<std::string> channelNames;
      for (const std::string& name : main.channelNames) channelNames.push_back(name + padding);
      StrArray(w, "channel_names", channelNames);
      StrArray(w, "io_names", NumberedNames("IO", main.io));
      StrArray(w, "temperature_sensor_names", NumberedNames("T", main.sensors));
      w.EndObject();
      // The separate list of a vehicle's devices is written for this version only; otherwise the
      // entry describes just the main device.
      if (s.svrVersion == 2) {
        ObjectArray(w, "devs", vehicle.devices, [&](const SimDevice& device) {
          Num(w, "id", device.id);
          Str(w, "idno", device.idno);
          Str(w, "sim_card", device.sim);
          Num(w, "device_type", device.type);
          Num(w, "channel_count", device.channels);
          Num(w, "io_count", device.io);
          Num(w, "sensor_count", device.sensors);
          Num(w, "module", device.flags);
          Num(w, "protocol", device.protocol);
          Num(w, "factory_type", device.factoryType);
          Num(w, "factory_device_type", device.factoryDevType);
          Num(w, "disk_type", device.diskType);
          Num(w, "main", &device == &main ? 1 : 0);
          Num(w, "online", status.online ? 1 : 0);
        });
      }
      w.EndObject();
    }
    w.EndArray();
    std::vector<SimGroup> groups;
    for (const SimGroup& group : fleet_.groups) {
      // Groups are filtered like vehicles, by the company at their top. Those caught in a cycle
      // come out as -1, which company 0 still sees.
      if (Sees(company, CompanyOfGroup(group.id))) groups.push_back(group);
    }
    ObjectArray(w, "groups", groups, [&](const SimGroup& group) {
      Num(w, "id", group.id);
      Str(w, "name", group.name);
      Num(w, "parent_id", group.parent);
    });
    w.EndObject();
    w.EndObject();
    return json;
  }

  // The clock moves first, so the pushes, the delivered tasks and a random alarm all belong to the
  // new time. clock_ keeps fractions of a second, and only the text is cut to whole seconds.
  void Advance(double seconds) {
    clock_ += seconds;
    std::string time = TimeText(startTime_ + static_cast<std::time_t>(clock_));
    for (size_t i = 0; i < fleet_.vehicles.size(); ++i) PushState(static_cast<int>(i), time);
    DeliverOfflineTasks();
    {
      std::lock_guard<std::mutex> lock(lastTickMutex_);
      lastTick_.simTime = static_cast<int64_t>(startTime_ + static_cast<std::time_t>(clock_));
      // Taken after the states were pushed, so it marks when a tick's pushes were all handed over.
      lastTick_.queuedAt = std::chrono::steady_clock::now();
    }
    int perMille = Settings().alarmPerMille;
    // With 50 set, the draws 0 to 49 of 0 to 999 raise an alarm, about one tick in twenty; 0
    // raises none. The number is drawn even then, so the setting does not decide whether this draw
    // happens.
    if (!fleet_.vehicles.empty() && static_cast<int>(random_() % 1000) < perMille) {
      int index = static_cast<int>(random_() % fleet_.vehicles.size());
      int type = kAlarmTypes[random_() % (sizeof(kAlarmTypes) / sizeof(kAlarmTypes[0]))];
      int info = type == kTypeDeviceEvent ? kDeviceEventInfos[random_() % 2] : 0;
      SendAnyAlarm(index, fleet_.vehicles[index].devices.front().idno, type, info);
    }
  }

  void SendAnyAlarm(int index, const std::string& idno, int type, int info) {
    if (type == kTypeAdas) return SendAdasAlarm(index, idno);
    SendAlarm(index, idno, type, info);
  }

  // An ADAS alarm comes with an attachment record naming a picture the
  // device keeps today, linked to the alarm by its key.
  void SendAdasAlarm(int index, const std::string& idno) {
    AlarmExtras alarm;
    // Counted up before use, so the first key is 1 and 0 stays free for "no link".
    alarm.attachKey = ++attachKeys_;
    // Sent ahead of the attachment, so a client already knows the alarm when the record with the
    // same key arrives.
    SendAlarm(index, idno, kTypeAdas, kAdasForwardCollision, alarm);
    const std::time_t today = startTime_ + static_cast<std::time_t>(clock_);
    std::tm parts{};
    localtime_r(&today, &parts);
    int channels = 1;
    for (const SimDevice& device : fleet_.vehicles[static_cast<size_t>(index)].devices) {
      if (device.idno == idno) channels = device.channels;
    }
    ArchiveQuery pictures;
    pictures.fileType = kArchivePicture;
    pictures.year = parts.tm_year + 1900;
    pictures.month = parts.tm_mon + 1;
    pictures.day = parts.tm_mday;
    // The loop returns after the first picture found. If there is none for today, the alarm stands
    // without an attachment.
    for (const ArchiveFile& file : RecordArchive(today, 1).Search(idno, channels, pictures)) {
      AlarmExtras attachment;
      attachment.attachKey = alarm.attachKey;
      attachment.imgFile = file.name;
      attachment.param[0] = file.channel;
      attachment.param[2] = file.recordType;
      attachment.param[3] = kArchiveDevice;
      SendAlarm(index, idno, kTypeAdasAttachment, kAdasForwardCollision, attachment);
      return;
    }
  }

  VehicleStatus StatusAt(int index) const {
    VehicleStatus status = movement_.At(index, routeStart_ + clock_);
    // Forces all vehicles online while offline spells are turned off. SetOnline's choice is
    // applied after it and so wins in either case.
    if (!offlineSpells_) status.online = true;
    if (takenOffline_.count(index) != 0) status.online = false;
    return status;
  }

  // An online vehicle pushes its state; one that has just gone offline
  // pushes once more to say so, then stays silent until it is back. A change
  // after its first push is also told as each device's online or offline
  // alarm, as the platform tells it at once.
  void PushState(int index, const std::string& time) {
    const VehicleStatus status = StatusAt(index);
    const size_t slot = static_cast<size_t>(index);
    // Sized at the first push; the new slots start as not yet pushed.
    if (pushedOnline_.size() < fleet_.vehicles.size()) pushedOnline_.resize(fleet_.vehicles.size(), kNotPushed);
    const int8_t online = status.online ? 1 : 0;
    if (online == 0 && pushedOnline_[slot] == 0) return;
    // Last and new state decide: -1 to 1 pushes without an alarm, 1 to 0 pushes and raises type
    // 67, 0 to 1 pushes and raises type 17. 0 to 0 has already returned above.
    const bool changed = pushedOnline_[slot] != kNotPushed && pushedOnline_[slot] != online;
    pushedOnline_[slot] = online;
    SendGps(index, status, time);
    if (!changed) return;
    for (const SimDevice& device : fleet_.vehicles[index].devices) {
      // Broadcast without SendAlarm, so these alarms are not kept in alarms_ and a confirmation
      // would not find them.
      BroadcastAlarm(index, MakeAlarm(index, device.idno, status.online ? kTypeDeviceOnline : kTypeDeviceOffline, 0));
    }
  }

  // Returns how many connections the push was queued for.
  int Broadcast(const std::string& idno, int company, const char* push, std::string_view body) {
    int queued = 0;
    for (auto& weak : connections_) {
      auto connection = weak.lock();
      // SendPush runs only for a connection that watches the device, and a push it does not take
      // is not counted.
      if (connection && connection->Watches(idno, company) && connection->SendPush(push, idno, body)) ++queued;
    }
    return queued;
  }

  void SendGps(int index, const VehicleStatus& status, const std::string& time) {
    for (const SimDevice& device : fleet_.vehicles[index].devices) SendDeviceGps(index, device, status, time);
  }

  int SendDeviceGps(int index, const SimDevice& device, const VehicleStatus& status, const std::string& time) {
    const int company = fleet_.vehicles[index].company;
    // A tick writes no push that no connection takes (none while clients log in).
    if (!Watched(device.idno, company)) return 0;
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    Str(w, "type", "gps");
    Str(w, "idno", device.idno);
    Key(w, "data");
    w.StartObject();
    Num(w, "online", status.online ? 1 : 0);
    WriteState(w, status, time);
    w.EndObject();
    w.EndObject();
    return Broadcast(device.idno, company, "gps", View(buffer));
  }

  bool Watched(const std::string& idno, int company) const {
    // Applies the same test as Broadcast, but stops at the first connection that matches.
    return std::any_of(connections_.begin(), connections_.end(), [&](const std::weak_ptr<SimConnection>& weak) {
      const auto connection = weak.lock();
      return connection && connection->Watches(idno, company);
    });
  }

  int SendAlarm(int index, const std::string& idno, int type, int info, const AlarmExtras& extras = AlarmExtras()) {
    SimAlarm alarm = MakeAlarm(index, idno, type, info, extras);
    alarms_.push_back(alarm);
    // One alarm is added per call, so removing one is enough to keep the limit.
    if (alarms_.size() > kRecentAlarms) alarms_.pop_front();
    return BroadcastAlarm(index, alarm);
  }

  SimAlarm MakeAlarm(int index, const std::string& idno, int type, int info, const AlarmExtras& extras = AlarmExtras()) {
    SimAlarm alarm;
    alarm.idno = idno;
    alarm.time = TimeText(startTime_ + static_cast<std::time_t>(clock_));
    alarm.type = type;
    alarm.info = info;
    alarm.guid = Hex(wiroxwire::ScramSha256::RandomBytes(16)).substr(0, 32);
    // Comes last, because the text is built from the time, type and guid set above. The vehicle's
    // state is thereby fixed at this moment, and later queries return it as it was.
    alarm.data = AlarmData(StatusAt(index), alarm, extras);
    return alarm;
  }

  int BroadcastAlarm(int index, const SimAlarm& alarm) {
    const std::string& idno = alarm.idno;
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    Str(w, "type", "alarm");
    Str(w, "idno", idno);
    Key(w, "data");
    w.RawValue(alarm.data.data(), alarm.data.size(), rapidjson::kObjectType);
    w.EndObject();
    return Broadcast(idno, fleet_.vehicles[index].company, "alarm", View(buffer));
  }

  // The alarm as the push and the urgent-alarm query carry it: where the
  // vehicle was, its status words and the alarm itself.
  std::string AlarmData(const VehicleStatus& status, const SimAlarm& alarm, const AlarmExtras& extras) {
    const int type = alarm.type;
    const int info = alarm.info;
    const std::string& idno = alarm.idno;
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    Str(w, "dateTime", alarm.time);
    Real(w, "speed", status.speedKmh);
    Key(w, "loc");
    w.StartObject();
    Real(w, "lat", status.lat);
    Real(w, "lng", status.lng);
    w.EndObject();
    // The device's status words at the alarm: its fix among them.
    WriteStatusWords(w, status);
    Key(w, "alarms");
    w.StartArray();
    w.StartObject();
    Str(w, "guid", alarm.guid);
    Num(w, "alarmType", type);
    Num(w, "alarmInfo", info);
    // An attachment draws nothing: the random events stay as they were.
    const uint32_t draw = extras.imgFile.empty() ? static_cast<uint32_t>(random_()) : 0;
    // The draw above is taken for every type that is not an attachment, also where the description
    // stays empty.
    Str(w, "desc", AlarmDescription(type, info, startTime_ + static_cast<std::time_t>(clock_), draw));
    if (extras.attachKey != 0) Num(w, "attachKey", extras.attachKey);
    // A picture alarm's pictures are on the web server, ";" between them.
    if (type == kTypePicture && extras.imgFile.empty()) Str(w, "imgFile", AlarmPicturePaths(idno));
    if (!extras.imgFile.empty()) {
      Str(w, "imgFile", extras.imgFile);
      for (int n = 0; n < 4; ++n) Num(w, ("param" + std::to_string(n)).c_str(), extras.param[n]);
    }
    w.EndObject();
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
  }

  std::string AlarmPicturePaths(const std::string& idno) {
    // One number per alarm, shared by its pictures. AlarmPicture reads it back from the file name
    // to choose the frame of the scene.
    const std::string serial = std::to_string(++alarmPictures_);
    std::string paths;
    for (int picture = 1; picture <= kAlarmPictures; ++picture) {
      if (!paths.empty()) paths += ';';
      // The + 1 drops the folder's leading slash. The seventh alarm gives
      // "alarmpic/<idno>/7-1.jpg;alarmpic/<idno>/7-2.jpg".
      paths += std::string(kAlarmPictureFolder + 1) + idno + "/" + serial + "-" + std::to_string(picture) + ".jpg";
    }
    return paths;
  }

  // After construction only the users' verifiers change. The vehicles stay in place, so their
  // indexes remain valid in takenOffline_ and pushedOnline_.
  Fleet fleet_;
  SimOptions options_;
  Geocoding geocoding_;
  // Also guards the two list caches and failedLogins_, not just the settings.
  mutable std::mutex settingsMutex_;
  SimSettings settings_;
  // Under settingsMutex_, by company.
  std::map<int, std::shared_ptr<const std::string>> devicesJson_;
  std::map<int, std::shared_ptr<const std::string>> attributesJson_;
  std::map<int, int> parentOf_;               // group id to parent id
  std::map<int, std::string> groupName_;      // group id to name
  std::unordered_map<std::string, int> companyOfDevice_;
  // Declared ahead of the acceptor and the ticker, so that it is destroyed after them; both refer
  // to it.
  asio::io_context io_;
  asio::ssl::context ssl_;
  tcp::acceptor acceptor_;
  std::thread thread_;
  std::map<std::string, int> failedLogins_;
  unsigned short port_ = 0;
  std::unique_ptr<asio::steady_timer> ticker_;
  asio::steady_timer::time_point nextTick_{};
  std::vector<std::weak_ptr<SimConnection>> connections_;
  std::map<std::string, std::weak_ptr<UploadWriter>> uploadTickets_;  // until a data stream takes them
  Movement movement_;
  std::mt19937 random_;
  std::string secret_;
  std::time_t startTime_;
  // The routes' clock at the start: like the track history, seconds since
  // 2000-01-01 of the local date-time the pushes carry, so a pushed position
  // is the one a track query for that time gives.
  double routeStart_;
  // Simulated seconds since startTime_, which run faster or slower than real time with the speed
  // factor.
  double clock_ = 0;
  mutable std::mutex lastTickMutex_;
  PushedTick lastTick_;
  // The settings' copy read under settingsMutex_ as well as outside it.
  std::atomic<bool> offlineSpells_{options_.settings.offlineSpells};
  std::set<int> takenOffline_;        // vehicle indexes held offline by SetOnline
  // By vehicle index: what its last push said (1 online, 0 offline).
  std::vector<int8_t> pushedOnline_;
  std::deque<SimAlarm> alarms_;
  // Guids stay here after their alarm has dropped out of alarms_.
  std::vector<std::string> handledAlarms_;
  int attachKeys_ = 0;
  unsigned alarmPictures_ = 0;
  mutable std::mutex captureMutex_;
  bool capture_ = false;
  std::vector<std::string> received_;
  TaskDesk tasks_;
};

// Created with make_shared, because shared_from_this needs an owning shared_ptr to exist.
SimServer::SimServer(Fleet fleet, SimOptions options)
    : impl_(std::make_shared<SimServerImpl>(std::move(fleet), std::move(options))) {}
// The network thread holds its own pointer to the implementation, so releasing this one would not
// end it; Stop has to.
SimServer::~SimServer() { impl_->Stop(); }
bool SimServer::Start(std::string* error) { return impl_->Start(error); }
void SimServer::Stop() { impl_->Stop(); }
unsigned short SimServer::Port() const { return impl_->Port(); }
SimSettings SimServer::Settings() const { return impl_->Settings(); }
void SimServer::Update(const std::function<void(SimSettings&)>& change) { impl_->Update(change); }
void SimServer::Tick(double seconds) { impl_->Tick(seconds); }
PushedTick SimServer::LastTick() const { return impl_->LastTick(); }
bool SimServer::SetOnline(const std::string& idno, bool online) { return impl_->SetOnline(idno, online); }
std::vector<std::string> SimServer::HandledAlarms() const { return impl_->HandledAlarms(); }

void SimServer::RaiseAlarm(const std::string& idno, int type, int info) { impl_->RaiseAlarm(idno, type, info); }
void SimServer::EndSessions(int code) { impl_->EndSessions(code); }
void SimServer::DropConnections() { impl_->DropConnections(); }
int SimServer::Connections() const { return impl_->Connections(); }
int SimServer::FailedLogins(const std::string& address) const { return impl_->FailedLogins(address); }
void SimServer::SetCapture(bool on) { impl_->SetCapture(on); }
std::vector<std::string> SimServer::Received() const { return impl_->Received(); }
void SimServer::InjectPush(const std::string& push, const std::string& idno, const std::string& text) {
  impl_->InjectPush(push, idno, text);
}
int SimServer::Burst(int count) { return impl_->Burst(count); }
int SimServer::AlarmBurst(int count, int type) { return impl_->AlarmBurst(count, type); }
Fleet SimServer::CurrentFleet() const { return impl_->CurrentFleet(); }
TaskDesk& SimServer::Tasks() { return impl_->Tasks(); }

}  // namespace qorvisim
