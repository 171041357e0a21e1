// The loader's share of a login: a JSON device list of 100,000 vehicles read
// into the registries, beside a bare parse of the same text; and a whole login
// to qorvi-sim on loopback, through the device list into the registries (the
// bare parse of that list is bench_wirox's BM_DeviceListBareParse).
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "Fleet.h"
#include "LoadThread.h"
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

void BM_BareParse(benchmark::State& state) {
  const std::string json = DeviceList(0);
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    benchmark::DoNotOptimize(document.HasParseError());
  }
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every run loads vehicles not seen before (a repetition that reloaded the
// same IDNOs would only time the duplicate check). The CPU column is the
// whole process's, parsing threads included.
void BM_LoaderDeviceList(benchmark::State& state) {
  CLoadThread loader;
  static int round = 1;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string json = DeviceList(round++);
    state.ResumeTiming();
    loader.DoDownDevJson(1, json.data(), static_cast<int>(json.size()));
  }
}
BENCHMARK(BM_LoaderDeviceList)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

constexpr const char* kSimPassword = "bench-password";

// What one login waits for: the login code, then the device list's end.
struct LoginRun {
  std::mutex mutex;
  std::condition_variable done;
  bool loggedIn = false;
  bool listed = false;
  CLoadThread* loader = nullptr;  // null: the list is only downloaded
};

void OnLoginCode(int code, void* user) {
  auto* run = static_cast<LoginRun*>(user);
  std::lock_guard<std::mutex> lock(run->mutex);
  if (code == WIROX_LOGIN_SUCCESS) run->loggedIn = true;
  run->done.notify_all();
}

void OnDeviceList(int type, const char* text, int length, void* user) {
  auto* run = static_cast<LoginRun*>(user);
  if (type == WIROX_JSON_DOWN_DATA) {
    if (run->loader != nullptr) run->loader->DoDownDevJson(type, text, length);
    return;
  }
  std::lock_guard<std::mutex> lock(run->mutex);
  run->listed = true;
  run->done.notify_all();
}

qorvisim::SimServer& BenchSim() {
  static std::unique_ptr<qorvisim::SimServer> sim = [] {
    const std::string dir = (std::filesystem::temp_directory_path() / "session-loader-bench").string();
    std::filesystem::remove_all(dir);
    qorvisim::SimOptions options;
    options.port = 0;
    options.dataDir = dir + "/sim";
    options.settings.pushIntervalMs = 0;
    options.settings.alarmPerMille = 0;
    auto server = std::make_unique<qorvisim::SimServer>(qorvisim::Fleet::Generate(kVehicles, 3, kSimPassword), options);
    std::string error;
    server->Start(&error);
    wiroxhook::SetPinFile(dir + "/pins");
    WIROX_Initialize(0);
    return server;
  }();
  return *sim;
}

// Logs in, hands the JSON device list to the run's loader, if any, logs out.
void LoginAndList(LoginRun& run) {
  WIROX_RegLoginMsg(&run, OnLoginCode);
  WIROX_LoginDirSvr("127.0.0.1", BenchSim().Port(), "", "admin", kSimPassword, 1);
  {
    std::unique_lock<std::mutex> lock(run.mutex);
    run.done.wait_for(lock, std::chrono::seconds(60), [&] { return run.loggedIn; });
  }
  void* handle = nullptr;
  WIROX_JsonOpenDown(&handle, 2, 86, 87);
  WIROX_JsonRegDownExCB(handle, &run, OnDeviceList);
  WIROX_JsonStartDown(handle);
  {
    std::unique_lock<std::mutex> lock(run.mutex);
    run.done.wait(lock, [&] { return run.listed; });
  }
  WIROX_JsonCloseDown(handle);
  WIROX_RegLoginMsg(nullptr, nullptr);
  WIROX_LogoutDirSvr();
}

// Login, device list download and the loader's reading into the registries.
// The registries only grow, so one login is measured.
void BM_LoginToRegistries(benchmark::State& state) {
  LoginRun warmUp;  // the sim makes its list text once, on the first request
  LoginAndList(warmUp);
  CLoadThread loader;
  const int before = CVMgrVehicle::GetInstance()->GetCount();
  for (auto _ : state) {
    LoginRun run;
    run.loader = &loader;
    LoginAndList(run);
  }
  state.counters["vehicles"] = static_cast<double>(CVMgrVehicle::GetInstance()->GetCount() - before);
}
BENCHMARK(BM_LoginToRegistries)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();


}  // namespace

BENCHMARK_MAIN();
