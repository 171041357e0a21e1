// The loader's share of a login: a JSON device list of 100,000 vehicles read
// into the registries, whole or in pieces, beside a bare parse of the same
// text; and a whole login
// to qorvi-sim on loopback, through the device list into the registries,
// beside a bare parse of the very bytes that login receives. The CPU columns
// are the whole process's: the parsing threads, and for the login also the
// simulator's side of the connection, which shares the process.
// Then GPS pushes of that fleet, each record applied to the registries by the
// client's own GPS subscription, beside the same pushes only received.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "Fleet.h"
#include "LoadThread.h"
#include "MgrJsonSubscribe.h"
#include "SimServer.h"
#include "VMgrVehicle.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

constexpr int kVehicles = 100000;

std::string DeviceList(int round) {
  std::string json = "{\"result\":0,\"data\":{\"devices\":[";
  for (int n = 0; n < kVehicles; ++n) {
    if (n > 0) json += ",";
    const std::string idno = "R" + std::to_string(round) + "_" + std::to_string(n);
    json += "{\"id\":" + std::to_string(round * kVehicles + n) + ",\"idno\":\"" + idno + "\",\"name\":\"" + idno +
            "\",\"sim_card\":\"13800000000\",\"device_type\":1,\"group_id\":3,\"online\":1,\"module\":255,"
            "\"channel_count\":4,\"icon\":2,\"lng\":113500000,\"lat\":22500000,\"mdvr\":{\"channel_names\":"
            "[\"CH1\",\"CH2\",\"CH3\",\"CH4\"],\"io_names\":[\"IO1\"]},\"driver_name\":\"D\"}";
  }
  return json + "],\"groups\":[{\"id\":3,\"name\":\"G\",\"parent_id\":0}]}}";
}

// Wall and process CPU time of one piece of work, in milliseconds, and the
// memory it left resident, in MiB: on first touch the system clears every
// page, which is much of the cost of both a parse and a load.
struct Cost {
  double wallMs = 0;
  double cpuMs = 0;
  double residentMb = 0;
  double heapMb = 0;  // of it, taken from the heap (the rest: pools and the like)

  Cost& operator+=(const Cost& other) {
    wallMs += other.wallMs;
    cpuMs += other.cpuMs;
    residentMb += other.residentMb;
    heapMb += other.heapMb;
    return *this;
  }
};

double HeapMb() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* statm = fopen("/proc/self/statm", "r")) {
    if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and CPU only: the heap's statistics walk every arena, too dear to take
// around each piece of a list.
template <typename Work>
Cost MeasureTime(Work&& work) {
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuMs();
  work();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count(),
          ProcessCpuMs() - cpuStart};
}

template <typename Work>
Cost Measure(Work&& work) {
  const double residentStart = ResidentMb();
  const double heapStart = HeapMb();
  Cost cost = MeasureTime(work);
  cost.residentMb = ResidentMb() - residentStart;
  cost.heapMb = HeapMb() - heapStart;
  return cost;
}

// The heap first gives its free memory back, so that the parse, as the loader
// does, builds in pages the system has to clear, not in those an earlier
// round left behind. The document outlives the measure: its memory counts,
// and freeing it, which the loader never does, is not timed.
Cost BareParse(const std::string& json) {
  malloc_trim(0);
  rapidjson::Document document;
  return Measure([&] {
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    benchmark::DoNotOptimize(document.HasParseError());
  });
}

// Each benchmark also parses its own bytes bare in the same iteration, so
// that the ratios compare work done under the same load.
void ReportAgainstBareParse(benchmark::State& state, const Cost& work, const Cost& bare) {
  state.counters["bare_mb"] = benchmark::Counter(bare.residentMb, benchmark::Counter::kAvgIterations);
  state.counters["work_mb"] = benchmark::Counter(work.residentMb, benchmark::Counter::kAvgIterations);
  state.counters["work_heap_mb"] = benchmark::Counter(work.heapMb, benchmark::Counter::kAvgIterations);
  state.counters["bare_ms"] = bare.wallMs;
  state.counters["bare_cpu_ms"] = bare.cpuMs;
  state.counters["wall_x"] = work.wallMs / bare.wallMs;
  state.counters["cpu_x"] = work.cpuMs / bare.cpuMs;
}

// The list whole, or in pieces of the size the library reads at most, at once.
void Load(CLoadThread& loader, const std::string& json, bool pieces) {
  if (!pieces) return loader.DoDownDevJson(WIROX_JSON_DOWN_DATA, json.data(), static_cast<int>(json.size()));
  constexpr size_t kPiece = 256 * 1024;
  for (size_t at = 0; at < json.size(); at += kPiece) {
    loader.DoDownDevJson(WIROX_JSON_DOWN_PIECE, json.data() + at, static_cast<int>(std::min(kPiece, json.size() - at)));
  }
  loader.DoDownDevJson(WIROX_DOWN_FINISHED, nullptr, 0);
}

// Every run loads vehicles not seen before (a repetition that reloaded the
// same IDNOs would only time the duplicate check).
void BM_LoaderDeviceList(benchmark::State& state) {
  CLoadThread loader;
  static int round = 1;
  const int before = CVMgrVehicle::GetInstance()->GetCount();
  Cost work, bare;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string json = DeviceList(round++);
    bare += BareParse(json);
    state.ResumeTiming();
    work += Measure([&] { Load(loader, json, state.range(0) != 0); });
  }
  state.counters["vehicles"] = static_cast<double>(CVMgrVehicle::GetInstance()->GetCount() - before);
  ReportAgainstBareParse(state, work, bare);
}
BENCHMARK(BM_LoaderDeviceList)
    ->ArgName("pieces")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

constexpr const char* kSimPassword = "bench-password";

// What one login waits for: the login code, then the device list's end.
struct LoginRun {
  std::mutex mutex;
  std::condition_variable done;
  bool loggedIn = false;
  bool listed = false;
  CLoadThread* loader = nullptr;    // null: the list is only downloaded
  bool pieces = false;              // the list as it arrives, as the client takes it
  Cost loading;                     // the loader's share: in its callbacks
  std::string* received = nullptr;  // when set, gets a copy of the list
};

void OnLoginCode(int code, void* user) {
  auto* run = static_cast<LoginRun*>(user);
  std::lock_guard<std::mutex> lock(run->mutex);
  if (code == WIROX_LOGIN_SUCCESS) run->loggedIn = true;
  run->done.notify_all();
}

void OnDeviceList(int type, const char* text, int length, void* user) {
  auto* run = static_cast<LoginRun*>(user);
  if (run->loader != nullptr) run->loading += MeasureTime([&] { run->loader->DoDownDevJson(type, text, length); });
  if (type == WIROX_JSON_DOWN_DATA || type == WIROX_JSON_DOWN_PIECE) {
    if (run->received != nullptr) run->received->append(text, static_cast<size_t>(length));
    return;
  }
  std::lock_guard<std::mutex> lock(run->mutex);
  run->listed = true;
  run->done.notify_all();
}

std::string BenchFolder() { return (std::filesystem::temp_directory_path() / "session-loader-bench").string(); }

// The generated fleet with IDs and IDNOs of the round's own, so that every
// repetition fills the registries with vehicles and devices not seen before.
qorvisim::Fleet RoundFleet(int round) {
  qorvisim::Fleet fleet = qorvisim::Fleet::Generate(kVehicles, 3, kSimPassword);
  const std::string prefix = "R" + std::to_string(round) + "_";
  for (qorvisim::SimVehicle& vehicle : fleet.vehicles) {
    vehicle.id += round * kVehicles;
    vehicle.plate = prefix + vehicle.plate;
    for (qorvisim::SimDevice& device : vehicle.devices) {
      device.id += round * kVehicles;
      device.idno = prefix + device.idno;
    }
  }
  return fleet;
}

std::unique_ptr<qorvisim::SimServer> StartRoundSim(int round) {
  static const bool initialized = [] {
    std::filesystem::remove_all(BenchFolder());
    wiroxhook::SetPinFile(BenchFolder() + "/pins");
    return WIROX_Initialize(0) != 0;
  }();
  (void)initialized;
  qorvisim::SimOptions options;
  options.port = 0;
  options.dataDir = BenchFolder() + "/sim";
  options.settings.pushIntervalMs = 0;
  options.settings.alarmPerMille = 0;
  auto server = std::make_unique<qorvisim::SimServer>(RoundFleet(round), options);
  std::string error;
  if (!server->Start(&error)) return nullptr;
  return server;
}

// Logs in and hands the JSON device list to the run's loader, if any.
void LoginAndListStayingIn(unsigned short port, LoginRun& run) {
  WIROX_RegLoginMsg(&run, OnLoginCode);
  WIROX_LoginDirSvr("127.0.0.1", port, "", "admin", kSimPassword, 1);
  {
    std::unique_lock<std::mutex> lock(run.mutex);
    run.done.wait_for(lock, std::chrono::seconds(60), [&] { return run.loggedIn; });
  }
  void* handle = nullptr;
  WIROX_JsonOpenDown(&handle, 2, 86, 87);
  WIROX_JsonSetDownPieces(handle, run.pieces ? 1 : 0);
  WIROX_JsonRegDownExCB(handle, &run, OnDeviceList);
  WIROX_JsonStartDown(handle);
  {
    std::unique_lock<std::mutex> lock(run.mutex);
    run.done.wait(lock, [&] { return run.listed; });
  }
  WIROX_JsonCloseDown(handle);
  WIROX_RegLoginMsg(nullptr, nullptr);
}

// Logs in, hands the JSON device list to the run's loader, if any, logs out.
void LoginAndList(unsigned short port, LoginRun& run) {
  LoginAndListStayingIn(port, run);
  WIROX_LogoutDirSvr();
}

// Login, device list download and the loader's reading into the registries,
// beside a bare parse of the bytes that login received; the list taken whole
// (pieces:0) or as it arrives, as the client takes it (pieces:1). Each repetition
// starts a simulator on a fleet of its own (the registries only grow) and
// logs in once untimed, which has the simulator make its list text.
void BM_LoginToRegistries(benchmark::State& state) {
  static int round = 0;
  const std::unique_ptr<qorvisim::SimServer> sim = StartRoundSim(++round);
  if (sim == nullptr) {
    state.SkipWithError("the simulator did not start");
    return;
  }
  std::string received;
  {
    LoginRun warmUp;
    warmUp.received = &received;
    LoginAndList(sim->Port(), warmUp);
  }
  CLoadThread loader;
  const int before = CVMgrVehicle::GetInstance()->GetCount();
  Cost login, loading;
  for (auto _ : state) {
    login = Measure([&] {
      LoginRun run;
      run.loader = &loader;
      run.pieces = state.range(0) != 0;
      LoginAndList(sim->Port(), run);
      loading = run.loading;
    });
  }
  state.counters["vehicles"] = static_cast<double>(CVMgrVehicle::GetInstance()->GetCount() - before);
  // The rest (login, request, the list's transfer, logout) is what the
  // loader's work does not overlap: all of it when the list comes whole; in
  // pieces the loader's callbacks take in the text and its threads read it
  // meanwhile, and loader_ms is mostly the wait at the list's end.
  state.counters["loader_ms"] = loading.wallMs;
  state.counters["rest_ms"] = login.wallMs - loading.wallMs;
  ReportAgainstBareParse(state, login, BareParse(received));
}
BENCHMARK(BM_LoginToRegistries)
    ->ArgName("pieces")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The client's GPS subscription in record form, counting the records it is
// handed. While `apply` is off a record is only taken as the client takes it
// (copied out of the library's buffer), not applied.
class CountingGpsSubscription : public CMgrJsonSubscribe {
 public:
  CountingGpsSubscription() : CMgrJsonSubscribe(KIND_GPS, DATA_RECORD) {}

  void OnSubscribeData(const char* data, int length) override {
    if (length != static_cast<int>(sizeof(VehicleStateEx))) return;
    if (apply.load(std::memory_order_relaxed)) {
      CMgrJsonSubscribe::OnSubscribeData(data, length);
    } else {
      VehicleStateEx record;
      memcpy(&record, data, sizeof(record));
      benchmark::DoNotOptimize(record);
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (++count == target) done.notify_all();
  }

  // Counts from zero up to `records`.
  void Expect(long records) {
    std::lock_guard<std::mutex> lock(mutex);
    count = 0;
    target = records;
  }
  bool WaitForAll() {
    std::unique_lock<std::mutex> lock(mutex);
    return done.wait_for(lock, std::chrono::seconds(60), [&] { return count >= target; });
  }

  std::atomic<bool> apply{false};
  std::mutex mutex;
  std::condition_variable done;
  long count = 0;
  long target = -1;
};

// Runs a small download to its end: the sim answers a session's requests in
// order, after every push it queued before, so by then those have arrived.
bool CaughtUpWithSim() {
  struct Wait {
    std::mutex mutex;
    std::condition_variable done;
    int outcome = 0;  // 1 finished, 2 failed
  } wait;
  void* handle = nullptr;
  WIROX_DOWNOpenAppInfo(&handle);
  WIROX_DOWNRegAppInfoCB(handle, &wait, [](int type, const void*, void* user) {
    auto* wait = static_cast<Wait*>(user);
    if (type != WIROX_DOWN_FINISHED && type != WIROX_DOWN_FAILED) return;
    std::lock_guard<std::mutex> lock(wait->mutex);
    wait->outcome = type == WIROX_DOWN_FINISHED ? 1 : 2;
    wait->done.notify_all();
  });
  WIROX_DOWNStartAppInfo(handle);
  bool finished;
  {
    std::unique_lock<std::mutex> lock(wait.mutex);
    finished = wait.done.wait_for(lock, std::chrono::seconds(60), [&] { return wait.outcome != 0; }) &&
               wait.outcome == 1;
  }
  WIROX_DOWNCloseAppInfo(handle);
  return finished;
}

constexpr int kPushBatch = 50000;

// One batch of pushes from the sim, timed from the burst until the last record
// was handed over, added to `total`. False when pushes were lost.
bool TimedBurst(qorvisim::SimServer& sim, CountingGpsSubscription& subscription, bool apply, Cost* total) {
  subscription.apply = apply;
  subscription.Expect(kPushBatch);
  bool all = false;
  *total += Measure([&] { all = sim.Burst(kPushBatch) == kPushBatch && subscription.WaitForAll(); });
  return all;
}

// The sim's clock moves on a second; the pushes that brings are only received.
bool NextSecond(qorvisim::SimServer& sim, CountingGpsSubscription& subscription) {
  subscription.apply = false;
  subscription.Expect(-1);
  sim.Tick(1);
  return CaughtUpWithSim();
}

// GPS pushes to a logged-in client whose registries hold the fleet: each
// record applied by the client's GPS subscription (vehicle found by IDNO,
// satellite count and HDOP kept, state applied under the vehicle's lock),
// beside a batch of the same size only received. Before each applied batch the
// sim's clock moves on a second, so that every applied record is newer than
// the vehicle's state, as live pushes are; the pushes that step brings are
// received untimed.
void BM_StatusPushesApplied(benchmark::State& state) {
  static int round = 100;
  const std::unique_ptr<qorvisim::SimServer> sim = StartRoundSim(++round);
  if (sim == nullptr) {
    state.SkipWithError("the simulator did not start");
    return;
  }
  CLoadThread loader;
  LoginRun login;
  login.loader = &loader;
  LoginAndListStayingIn(sim->Port(), login);
  CountingGpsSubscription subscription;
  subscription.Open();
  if (!login.loggedIn || !CaughtUpWithSim()) {
    state.SkipWithError("no login or no subscription at the sim");
    return;
  }
  Cost applied, received;
  for (auto _ : state) {
    if (!TimedBurst(*sim, subscription, false, &received) || !NextSecond(*sim, subscription) ||
        !TimedBurst(*sim, subscription, true, &applied)) {
      state.SkipWithError("pushes lost, or the sim did not answer");
      break;
    }
  }
  subscription.Close();
  WIROX_LogoutDirSvr();
  const double records = static_cast<double>(state.iterations()) * kPushBatch;
  state.counters["applied_per_s"] = records / (applied.wallMs / 1000);
  state.counters["received_per_s"] = records / (received.wallMs / 1000);
  state.counters["wall_x"] = applied.wallMs / received.wallMs;
  state.counters["cpu_x"] = applied.cpuMs / received.cpuMs;
}
BENCHMARK(BM_StatusPushesApplied)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
