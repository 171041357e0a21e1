// A month of one vehicle's track (about 1,000,000 points) through the library
// from the simulator on loopback into the data callback, and a 200 MB upload
// with its MD5 checks on loopback, each beside its baselines, which every
// iteration runs right after the library's run so that both see the same
// load; the ratios of the sums are printed as counters:
// - x_bare_tls_parse: the track against the same message bytes sent over a
//   bare TLS connection (each after its length, in full records, timed from
//   the request on the open connection) and parsed into the same records as
//   they arrive: the baseline with the same transport, which the library's
//   figure cannot avoid (decrypting 45 MB costs several times the parse
//   itself);
// - x_bare_parse: the track against the in-memory parse of those bytes alone;
//   both baselines decode each header, check its count and fill the records
//   with the library's own filler, and must bring the query's points;
// - x_bare_tls: the upload against the same file's bytes over a bare TLS
//   connection, written by one side in the same chunks, read and dropped by
//   the other (no MD5, no CRC, nothing stored); x_bare_tls_cpu the same for
//   the CPU time of the whole process (both ends), which tells on a busy
//   machine how much of the real time's ratio is work and how much waiting
//   for a core: the upload's threads need several cores at once;
// - x_bare_tls_md5 (and _cpu): the upload against that bare connection with
//   each end taking the MD5 of the bytes in line as they pass, the check
//   both ends of an upload must make.
// The sim sends the track as the bytes it recorded at a first query, so that
// its own work is sending, not computing a million positions; its data
// folder (where uploads are written) is in memory where /dev/shm exists, so
// that the upload is not measured against the disk.
// Client and sim share the process and the (often busy) machine, so beside
// the real time the library benchmarks count the CPU time of the library's
// network thread per run ("client_cpu_ms"), and for the track that of the
// whole process, the sim's thread with the client's ("sim_and_client_cpu_ms");
// an upload's reading, CRC and MD5 run on threads of their own, not counted
// there.
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <ctime>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include "Certificate.h"
#include "Fleet.h"
#include "Md5.h"
#include "Movement.h"
#include "SimServer.h"
#include "TrackHistory.h"
#include "TrackPoint.h"
#include "TrackRecord.h"
#include "WireFrame.h"
#include "WireHeader.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
constexpr const char* kPassword = "bench-password";
constexpr int kVehicle = 3;
constexpr size_t kUploadBytes = 200u * 1024 * 1024;

struct Waiter {
  std::mutex mutex;
  std::condition_variable done;
  int code = 0;
  long points = 0;
  uint64_t checksum = 0;
  pthread_t network{};  // the thread the library calls back on
};

double ThreadCpuMs(pthread_t thread) {
  clockid_t clock;
  timespec now{};
  if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0) return 0;
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void OnLogin(int code, void* user) {
  auto* waiter = static_cast<Waiter*>(user);
  std::lock_guard<std::mutex> lock(waiter->mutex);
  waiter->network = pthread_self();
  waiter->code = code == WIROX_LOGIN_SUCCESS ? 1 : -1;
  waiter->done.notify_all();
}

void OnMessage(int code, int, void* user) {
  auto* waiter = static_cast<Waiter*>(user);
  std::lock_guard<std::mutex> lock(waiter->mutex);
  waiter->code = code;
  waiter->done.notify_all();
}

void OnUploadMessage(int code, int parameter, void* user) {
  if (code != WIROX_TRANSFER_PROGRESS) OnMessage(code, parameter, user);
}

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The CPU time the library's network thread spent on one run.
class ClientCpu {
 public:
  explicit ClientCpu(pthread_t thread) : thread_(thread), start_(ThreadCpuMs(thread)) {}
  double Ms() const { return ThreadCpuMs(thread_) - start_; }

 private:
  pthread_t thread_;
  double start_;
};

// Counts the point and folds its position, altitude and order into the checksum.
void OnPoint(const void* record, void* user) {
  auto* waiter = static_cast<Waiter*>(user);
  uint32_t lng, altitude;
  std::memcpy(&lng, static_cast<const char*>(record) + 72 + 40, 4);
  std::memcpy(&altitude, static_cast<const char*>(record) + 72 + 48, 4);
  ++waiter->points;
  waiter->checksum = waiter->checksum * 31 + lng + (uint64_t{altitude} << 32);
}

int Wait(Waiter* waiter) {
  std::unique_lock<std::mutex> lock(waiter->mutex);
  waiter->done.wait(lock, [&] { return waiter->code != 0; });
  const int code = waiter->code;
  waiter->code = 0;
  return code;
}

class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  const qorvisim::Fleet& Fleet() const { return fleet_; }
  pthread_t Network() const { return network_; }
  const fs::path& Dir() const { return dir_; }

 private:
  Fixture() : dir_(ScratchRoot() / ("wirox-farend-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    fleet_ = qorvisim::Fleet::Generate(10, 1, kPassword);
    qorvisim::SimOptions options;
    options.port = 0;
    options.dataDir = (dir_ / "sim").string();
    options.settings.pushIntervalMs = 0;
    options.settings.alarmPerMille = 0;
    options.settings.recordTracks = true;
    sim_ = std::make_unique<qorvisim::SimServer>(fleet_, options);
    std::string error;
    if (!sim_->Start(&error)) std::abort();
    wiroxhook::SetPinFile((dir_ / "pins").string());
    Waiter login;
    WIROX_RegLoginMsg(&login, OnLogin);
    WIROX_LoginDirSvr("127.0.0.1", sim_->Port(), "", "admin", kPassword, 1);
    if (Wait(&login) != 1) std::abort();
    network_ = login.network;
    WIROX_RegLoginMsg(nullptr, nullptr);
  }
  ~Fixture() {
    WIROX_LogoutDirSvr();
    sim_.reset();
    fs::remove_all(dir_);
  }

  static fs::path ScratchRoot() {
    std::error_code error;
    return fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
  }

  fs::path dir_;
  qorvisim::Fleet fleet_;
  std::unique_ptr<qorvisim::SimServer> sim_;
  pthread_t network_{};
};

std::array<uint16_t, 8> Time(int month, int day, int hour, int minute, int second) {
  return {2026, static_cast<uint16_t>(month), 0, static_cast<uint16_t>(day), static_cast<uint16_t>(hour),
          static_cast<uint16_t>(minute), static_cast<uint16_t>(second), 0};
}

// The `track-data` messages the sim sends for the same query, made once.
std::vector<std::string> TrackMessages() {
  qorvisim::Movement movement(1);
  qorvisim::TrackHistory::Query query;
  query.begin = wiroxwire::ParseTimeText("2026-03-01 00:00:00");
  query.end = wiroxwire::ParseTimeText("2026-03-31 23:59:59");
  query.altitude = 20 + kVehicle % 30;  // as the sim asks it for this vehicle
  qorvisim::TrackHistory history(movement, movement.RouteOf(kVehicle), query);
  std::vector<std::string> messages;
  std::vector<wiroxwire::TrackPoint> points(wiroxwire::kTrackPointsPerMessage);
  uint32_t id = 1;
  for (size_t count; (count = history.Next(points.data(), points.size())) > 0;) {
    messages.push_back(wiroxwire::WireFrame::Encode(
        wiroxwire::WireHeader("track-data").Set("id", id).Set("count", static_cast<int64_t>(count)).Value(),
        std::string_view(reinterpret_cast<const char*>(points.data()), count * sizeof(points[0]))));
  }
  return messages;
}

const std::vector<std::string>& StoredTrackMessages() {
  static const std::vector<std::string> messages = TrackMessages();
  return messages;
}

// The stored messages back to back, each after its length, as one block:
// written at once, they fill every TLS record.
const std::string& StoredTrackStream() {
  static const std::string stream = [] {
    std::string all;
    for (const std::string& message : StoredTrackMessages()) {
      const uint32_t length = static_cast<uint32_t>(message.size());
      all.append(reinterpret_cast<const char*>(&length), sizeof(length)).append(message);
    }
    return all;
  }();
  return stream;
}

// What the library parses a track with: the vehicle and its reporting devices
// (one on the sim's default server version) as the count message names them.
struct TrackParse {
  std::string vehicle = Fixture::Get().Fleet().vehicles[kVehicle].devices.front().idno;
  std::vector<std::string> devices{vehicle};
};

// One message's points into the callback's records as the library fills
// them, each handed to OnPoint: the header decoded, its count checked.
void ParseTrackMessage(std::string_view message, const TrackParse& parse, Waiter* waiter) {
  rapidjson::Document header;
  std::string_view body;
  std::string error;
  wiroxwire::WireFrame::Decode(message, &header, &body, &error);
  const size_t count = body.size() / sizeof(wiroxwire::TrackPoint);
  if (static_cast<size_t>(wiroxwire::WireFrame::Int(header, "count", -1)) != count) return;
  wirox::TrackRecord record(parse.vehicle);
  for (size_t i = 0; i < count; ++i) {
    wiroxwire::TrackPoint point;
    std::memcpy(&point, body.data() + i * sizeof(point), sizeof(point));
    const std::string_view device =
        point.device < parse.devices.size() ? std::string_view(parse.devices[point.device]) : std::string_view();
    OnPoint(record.Fill(point, device), waiter);
  }
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The stored messages parsed in memory into the callback's record: the
// parse alone, without any transport.
double TrackBareParse(Waiter* waiter) {
  const TrackParse parse;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& message : StoredTrackMessages()) ParseTrackMessage(message, parse, waiter);
  return MsSince(start);
}

void BM_TrackBareParse(benchmark::State& state) {
  StoredTrackMessages();
  Waiter waiter;
  for (auto _ : state) {
    waiter.points = 0;
    TrackBareParse(&waiter);
  }
  state.counters["points"] = static_cast<double>(waiter.points);
}
BENCHMARK(BM_TrackBareParse)->Unit(benchmark::kMillisecond);

using TlsStream = asio::ssl::stream<asio::ip::tcp::socket>;

// One TLS connection on loopback with the sim's kind of certificate:
// `serve` runs on the accepting side's thread, `use` on the caller's.
void OverBareTls(const std::function<void(TlsStream&)>& serve, const std::function<void(TlsStream&)>& use) {
  static const std::pair<std::string, std::string> keyAndCert = [] {
    std::string key, cert, error;
    qorvisim::Certificate::Ensure((Fixture::Get().Dir() / "tls").string(), &key, &cert, &error);
    return std::make_pair(key, cert);
  }();
  asio::ssl::context serverTls(asio::ssl::context::tls_server), clientTls(asio::ssl::context::tls_client);
  serverTls.use_certificate_chain_file(keyAndCert.second);
  serverTls.use_private_key_file(keyAndCert.first, asio::ssl::context::pem);
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::thread server([&] {
    asio::io_context serverIo;
    TlsStream stream(serverIo, serverTls);
    acceptor.accept(stream.next_layer());
    stream.handshake(asio::ssl::stream_base::server);
    serve(stream);
  });
  TlsStream stream(io, clientTls);
  stream.next_layer().connect(acceptor.local_endpoint());
  stream.handshake(asio::ssl::stream_base::client);
  use(stream);
  server.join();
}

// The same messages sent over a bare TLS connection (each after its length)
// and parsed as they arrive: the transport the library's figure includes.
double TrackBareTlsParse(Waiter* waiter) {
  const std::vector<std::string>& messages = StoredTrackMessages();
  const TrackParse parse;
  // Timed as the query is: from the asking on an open connection, without
  // the connection's set-up and handshake.
  std::chrono::steady_clock::time_point start;
  OverBareTls(
        [&](TlsStream& stream) {
          char ask = 0;
          asio::read(stream, asio::buffer(&ask, 1));
          asio::write(stream, asio::buffer(StoredTrackStream()));
        },
        [&](TlsStream& stream) {
          start = std::chrono::steady_clock::now();
          asio::write(stream, asio::buffer("?", 1));
          std::string message;
          for (size_t i = 0; i < messages.size(); ++i) {
            uint32_t length = 0;
            asio::read(stream, asio::buffer(&length, sizeof(length)));
            message.resize(length);
            asio::read(stream, asio::buffer(message));
            ParseTrackMessage(message, parse, waiter);
          }
        });
  return MsSince(start);
}

void BM_TrackBareTlsParse(benchmark::State& state) {
  StoredTrackStream();
  Waiter waiter;
  for (auto _ : state) {
    waiter.points = 0;
    TrackBareTlsParse(&waiter);
  }
  state.counters["points"] = static_cast<double>(waiter.points);
}
BENCHMARK(BM_TrackBareTlsParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrackQueryIntoCallback(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  const std::string idno = fixture.Fleet().vehicles[kVehicle].devices.front().idno;
  const auto begin = Time(3, 1, 0, 0, 0), end = Time(3, 31, 23, 59, 59);
  Waiter waiter;
  void* handle = nullptr;
  WIROX_VTOpenVehiTrack(&handle);
  WIROX_VTSetVTrackMsgCB(handle, &waiter, OnMessage);
  WIROX_VTSetVTrackDataCB(handle, &waiter, OnPoint);
  // The first query's answer is computed and recorded; the runs get it as stored bytes.
  WIROX_VTStartVehiTrack(handle, idno.c_str(), begin.data(), end.data(), 1, 0, 0);
  if (Wait(&waiter) != WIROX_QUERY_FINISHED) state.SkipWithError("the query failed");
  WIROX_VTStopVehiTrack(handle);
  StoredTrackStream();
  double cpu = 0, processCpu = 0, ms = 0, bareTlsMs = 0, bareMs = 0;
  for (auto _ : state) {
    waiter.points = 0;
    waiter.checksum = 0;
    const ClientCpu client(Fixture::Get().Network());
    const double processStart = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    WIROX_VTStartVehiTrack(handle, idno.c_str(), begin.data(), end.data(), 1, 0, 0);
    const bool finished = Wait(&waiter) == WIROX_QUERY_FINISHED;
    ms += MsSince(start);
    cpu += client.Ms();
    processCpu += ProcessCpuMs() - processStart;
    WIROX_VTStopVehiTrack(handle);
    if (!finished) {
      state.SkipWithError("the query failed");
      break;
    }
    // The baselines in the same run, each right after, under the same load.
    state.PauseTiming();
    Waiter bare;
    bareTlsMs += TrackBareTlsParse(&bare);
    bare.points = 0;
    bare.checksum = 0;
    bareMs += TrackBareParse(&bare);
    state.ResumeTiming();
    if (bare.points != waiter.points || bare.checksum != waiter.checksum) {
      state.SkipWithError("the baselines parse other points than the query brought");
      break;
    }
  }
  WIROX_VTCloseVehiTrack(handle);
  state.counters["points"] = static_cast<double>(waiter.points);
  state.counters["client_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["sim_and_client_cpu_ms"] = benchmark::Counter(processCpu, benchmark::Counter::kAvgIterations);
  state.counters["bare_tls_parse_ms"] = benchmark::Counter(bareTlsMs, benchmark::Counter::kAvgIterations);
  state.counters["bare_parse_ms"] = benchmark::Counter(bareMs, benchmark::Counter::kAvgIterations);
  state.counters["x_bare_tls_parse"] = ms / bareTlsMs;
  state.counters["x_bare_parse"] = ms / bareMs;
}
BENCHMARK(BM_TrackQueryIntoCallback)->Unit(benchmark::kMillisecond)->UseRealTime();



const fs::path& UploadFile() {
  static const fs::path path = [] {
    const fs::path file = Fixture::Get().Dir() / "upload.bin";
    std::mt19937_64 random(5);
    std::vector<uint64_t> block(1 << 17);
    std::ofstream out(file, std::ios::binary);
    for (size_t written = 0; written < kUploadBytes; written += block.size() * 8) {
      for (uint64_t& word : block) word = random();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
    return file;
  }();
  return path;
}

// The same bytes over a bare TLS connection on loopback: read from the file
// in the same chunks, written by one side, read and dropped by the other;
// with `md5`, each side also takes the MD5 of the bytes as they pass, as the
// upload's two ends do (the digests returned, sender's first).
double BareTls200MB(bool md5 = false, std::pair<std::string, std::string>* digests = nullptr) {
  const fs::path& file = UploadFile();
  const auto start = std::chrono::steady_clock::now();
  wiroxwire::Md5 senderMd5, receiverMd5;
  OverBareTls(
      [&](TlsStream& stream) {
        std::vector<char> buffer(wiroxwire::kUploadChunkBytes);
        boost::system::error_code ignored;
        for (size_t got = 0; got < kUploadBytes && !ignored;) {
          const size_t bytes = stream.read_some(asio::buffer(buffer), ignored);
          if (md5) receiverMd5.Update(buffer.data(), bytes);
          got += bytes;
        }
      },
      [&](TlsStream& stream) {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> chunk(wiroxwire::kUploadChunkBytes);
        for (size_t sentBytes = 0; sentBytes < kUploadBytes; sentBytes += chunk.size()) {
          in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
          if (md5) senderMd5.Update(chunk.data(), chunk.size());
          asio::write(stream, asio::buffer(chunk));
        }
      });
  const double ms = MsSince(start);
  if (digests != nullptr) *digests = {senderMd5.HexDigest(), receiverMd5.HexDigest()};
  return ms;
}

void BM_BareTls200MB(benchmark::State& state) {
  for (auto _ : state) BareTls200MB();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kUploadBytes));
}
BENCHMARK(BM_BareTls200MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTlsWithMd5200MB(benchmark::State& state) {
  std::pair<std::string, std::string> digests;
  for (auto _ : state) BareTls200MB(true, &digests);
  if (digests.first != digests.second) state.SkipWithError("the two ends' MD5s differ");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kUploadBytes));
}
BENCHMARK(BM_BareTlsWithMd5200MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Upload200MBWithMd5(benchmark::State& state) {
  const fs::path& file = UploadFile();
  Waiter waiter;
  int run = 0;
  double cpu = 0, ms = 0, bareMs = 0, processCpu = 0, bareProcessCpu = 0, md5Ms = 0, md5ProcessCpu = 0;
  for (auto _ : state) {
    // A new time on the file each run, so that the server does not resume a finished one.
    state.PauseTiming();
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(++run));
    state.ResumeTiming();
    void* handle = nullptr;
    const ClientCpu client(Fixture::Get().Network());
    const double processStart = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    WIROX_ULOpenDevParamFileW(&handle, file.wstring().c_str());
    WIROX_ULSetUploadMsgCB(handle, &waiter, OnUploadMessage);
    WIROX_ULStartUpload(handle);
    if (Wait(&waiter) != WIROX_TRANSFER_FINISHED) state.SkipWithError("the upload failed");
    ms += MsSince(start);
    processCpu += ProcessCpuMs() - processStart;
    cpu += client.Ms();
    WIROX_ULCloseUpload(handle);
    // The baseline in the same run, right after, under the same load.
    state.PauseTiming();
    fs::remove_all(Fixture::Get().Dir() / "sim" / "uploads");
    const double bareProcessStart = ProcessCpuMs();
    bareMs += BareTls200MB();
    bareProcessCpu += ProcessCpuMs() - bareProcessStart;
    const double md5ProcessStart = ProcessCpuMs();
    md5Ms += BareTls200MB(true);
    md5ProcessCpu += ProcessCpuMs() - md5ProcessStart;
    state.ResumeTiming();
  }
  state.counters["client_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["x_bare_tls"] = ms / bareMs;
  state.counters["x_bare_tls_cpu"] = processCpu / bareProcessCpu;
  state.counters["x_bare_tls_md5"] = ms / md5Ms;
  state.counters["x_bare_tls_md5_cpu"] = processCpu / md5ProcessCpu;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kUploadBytes));
}
BENCHMARK(BM_Upload200MBWithMd5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
