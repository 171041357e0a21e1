// The device list of a 100,000-vehicle fleet through the library from the
// simulator on loopback, beside a bare rapidjson parse of the same text; the
// status of every device; and GPS pushes per second turned into records at
// full speed. Client and sim share the process and the machine, so beside the
// real time each benchmark counts the CPU time of the library's network
// thread, the client's own share.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <rapidjson/document.h>

#include <ctime>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "Fleet.h"
#include "SimServer.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

constexpr const char* kPassword = "bench-password";

struct Waiter {
  std::mutex mutex;
  std::condition_variable done;
  long count = 0;
  long target = 0;
  bool finished = false;
  std::string text;
  rapidjson::Document* parsed = nullptr;  // when set, the text is parsed in the callback instead
  pthread_t network{};  // the thread the library calls back on
  double cpuStart = 0;  // its CPU seconds at the first record of a batch
  double cpuEnd = 0;    // and at the last
};

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds(pthread_t thread) {
  clockid_t clock;
  if (pthread_getcpuclockid(thread, &clock) != 0) return 0;
  return CpuSeconds(clock);
}

void OnLogin(int code, void* user) {
  auto* waiter = static_cast<Waiter*>(user);
  std::lock_guard<std::mutex> lock(waiter->mutex);
  if (code == WIROX_LOGIN_SUCCESS) waiter->finished = true;
  waiter->done.notify_all();
}

class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  qorvisim::SimServer& Sim() { return *sim_; }

 private:
  Fixture() {
    std::string dir = (std::filesystem::temp_directory_path() / "wirox-bench").string();
    std::filesystem::remove_all(dir);
    qorvisim::SimOptions options;
    options.port = 0;
    options.dataDir = dir + "/sim";
    options.settings.pushIntervalMs = 0;
    options.settings.alarmPerMille = 0;
    sim_ = std::make_unique<qorvisim::SimServer>(qorvisim::Fleet::Generate(100000, 3, kPassword), options);
    std::string error;
    sim_->Start(&error);
    wiroxhook::SetPinFile(dir + "/pins");
    Waiter waiter;
    WIROX_RegLoginMsg(&waiter, OnLogin);
    WIROX_LoginDirSvr("127.0.0.1", sim_->Port(), "", "admin", kPassword, 1);
    std::unique_lock<std::mutex> lock(waiter.mutex);
    waiter.done.wait_for(lock, std::chrono::seconds(30), [&] { return waiter.finished; });
    lock.unlock();
    WIROX_RegLoginMsg(nullptr, nullptr);
  }
  std::unique_ptr<qorvisim::SimServer> sim_;
};

void OnJson(int type, const char* json, int length, void* user) {
  auto* waiter = static_cast<Waiter*>(user);
  std::lock_guard<std::mutex> lock(waiter->mutex);
  waiter->network = pthread_self();
  if (type == WIROX_JSON_DOWN_DATA && waiter->parsed != nullptr) {
    waiter->parsed->Parse<rapidjson::kParseIterativeFlag>(json, static_cast<size_t>(length));
  } else if (type == WIROX_JSON_DOWN_DATA) {
    waiter->text.assign(json, length);
  }
  if (type != WIROX_JSON_DOWN_DATA) waiter->finished = true;
  waiter->done.notify_all();
}

std::string DownloadDeviceList(pthread_t* network = nullptr, rapidjson::Document* parsed = nullptr) {
  Waiter waiter;
  waiter.parsed = parsed;
  void* handle = nullptr;
  WIROX_JsonOpenDown(&handle, 2, 86, 87);
  WIROX_JsonRegDownExCB(handle, &waiter, OnJson);
  WIROX_JsonStartDown(handle);
  {
    std::unique_lock<std::mutex> lock(waiter.mutex);
    waiter.done.wait(lock, [&] { return waiter.finished; });
  }
  WIROX_JsonCloseDown(handle);
  if (network != nullptr) *network = waiter.network;
  return waiter.text;
}

// Download and parse, as the loader receives it: parsed in the callback,
// from the library's own copy of the message (the network thread's CPU
// counter includes the parse).
void BM_DeviceListDownloadAndParse(benchmark::State& state) {
  Fixture::Get();
  pthread_t network;
  DownloadDeviceList(&network);  // the sim makes its list text once, on the first request
  double networkCpu = 0;
  for (auto _ : state) {
    double before = ThreadCpuSeconds(network);
    rapidjson::Document doc;
    DownloadDeviceList(nullptr, &doc);
    networkCpu += ThreadCpuSeconds(network) - before;
    benchmark::DoNotOptimize(doc.IsObject());
  }
  state.counters["network_thread_cpu_ms"] =
      benchmark::Counter(networkCpu * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DeviceListDownloadAndParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeviceListBareParse(benchmark::State& state) {
  Fixture::Get();
  std::string text = DownloadDeviceList();
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    benchmark::DoNotOptimize(doc.IsObject());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DeviceListBareParse)->Unit(benchmark::kMillisecond);

void OnStatus(int type, const void*, void* user) {
  auto* waiter = static_cast<Waiter*>(user);
  std::lock_guard<std::mutex> lock(waiter->mutex);
  waiter->network = pthread_self();
  if (type == WIROX_DOWN_DATA) ++waiter->count;
  if (type != WIROX_DOWN_DATA) waiter->finished = true;
  waiter->done.notify_all();
}

// The status of every device, as the loader downloads it at login: the
// records handed out, and the thread they were handed out on.
long DownloadStatus(pthread_t* network) {
  Waiter waiter;
  void* handle = nullptr;
  WIROX_DEVOpenDevStatusDown(&handle);
  WIROX_DEVRegDevStatusCB(handle, &waiter, OnStatus);
  WIROX_DEVStartDevStatusDown(handle);
  {
    std::unique_lock<std::mutex> lock(waiter.mutex);
    waiter.done.wait(lock, [&] { return waiter.finished; });
  }
  WIROX_DEVCloseDevStatusDown(handle);
  *network = waiter.network;
  return waiter.count;
}

// The CPU time of the library's network thread for the whole fleet's status:
// receiving, reading the reply and handing out its records.
void BM_StatusDownload(benchmark::State& state) {
  Fixture::Get();
  pthread_t network;
  long records = DownloadStatus(&network);
  double networkCpu = 0;
  for (auto _ : state) {
    double before = ThreadCpuSeconds(network);
    records = DownloadStatus(&network);
    networkCpu += ThreadCpuSeconds(network) - before;
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["network_thread_cpu_ms"] = benchmark::Counter(networkCpu * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StatusDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void OnRecord(const char*, int length, void* user) {
  auto* waiter = static_cast<Waiter*>(user);
  std::lock_guard<std::mutex> lock(waiter->mutex);
  if (length != 1252) return;
  ++waiter->count;
  if (waiter->count == 1) waiter->cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  if (waiter->count >= waiter->target) {
    waiter->cpuEnd = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    waiter->done.notify_all();
  }
}

// Runs a small download to its end: the sim handles a session's messages in
// order, so by then it has every message the session sent before.
bool ServerCaughtUp() {
  Waiter waiter;
  void* handle = nullptr;
  WIROX_DOWNOpenAppInfo(&handle);
  WIROX_DOWNRegAppInfoCB(handle, &waiter, [](int type, const void*, void* user) {
    auto* waiter = static_cast<Waiter*>(user);
    std::lock_guard<std::mutex> lock(waiter->mutex);
    if (type == WIROX_DOWN_FINISHED || type == WIROX_DOWN_FAILED) waiter->finished = true;
    if (type == WIROX_DOWN_FINISHED) waiter->count = 1;
    waiter->done.notify_all();
  });
  WIROX_DOWNStartAppInfo(handle);
  bool done;
  {
    std::unique_lock<std::mutex> lock(waiter.mutex);
    done = waiter.done.wait_for(lock, std::chrono::seconds(60), [&] { return waiter.finished; }) && waiter.count == 1;
  }
  WIROX_DOWNCloseAppInfo(handle);
  return done;
}

// One GPS subscription in record form for every run of the benchmark: a
// subscription stopped and another started between runs would leave the sim
// without a watch list until both changes have reached it.
Waiter* GpsSubscription() {
  static Waiter* waiter = [] {
    auto* subscribed = new Waiter;
    void* handle = nullptr;
    WIROX_JsonOpenSubscribeEx(&handle, WIROX_SUBSCRIBE_GPS);
    WIROX_JsonRegSubscribeCB(handle, subscribed, OnRecord);
    WIROX_JsonSetDataType(handle, WIROX_SUBSCRIBE_RECORD);
    WIROX_JsonStartSubscribe(handle);
    return ServerCaughtUp() ? subscribed : nullptr;
  }();
  return waiter;
}

// GPS pushes from the simulator turned into 1252-byte records by the library.
void BM_StatusPushRecords(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  Waiter* waiter = GpsSubscription();
  if (waiter == nullptr) {
    state.SkipWithError("the subscription did not reach the sim");
    return;
  }
  const int batch = 50000;
  long batches = 0;
  double networkCpu = 0;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(waiter->mutex);
      waiter->count = 0;
      waiter->target = batch;
    }
    const int queued = fixture.Sim().Burst(batch);
    std::unique_lock<std::mutex> lock(waiter->mutex);
    if (queued != batch) {
      state.SkipWithError(("the sim queued " + std::to_string(queued) + " pushes of " + std::to_string(batch)).c_str());
      break;
    }
    if (!waiter->done.wait_for(lock, std::chrono::seconds(60), [&] { return waiter->count >= batch; })) {
      state.SkipWithError(("pushes lost: " + std::to_string(waiter->count) + " of " + std::to_string(batch)).c_str());
      break;
    }
    ++batches;
    networkCpu += waiter->cpuEnd - waiter->cpuStart;
  }
  state.SetItemsProcessed(batches * batch);
  // Records per second of the network thread's CPU time (the first record
  // of each batch starts the clock).
  state.counters["records_per_network_cpu_s"] =
      benchmark::Counter(networkCpu > 0 ? double(batches * (batch - 1)) / networkCpu : 0);
}
BENCHMARK(BM_StatusPushRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
