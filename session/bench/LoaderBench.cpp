// The loader's share of a login: a JSON device list of 100,000 vehicles read
// into the registries, beside a bare parse of the same text.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <string>

#include "LoadThread.h"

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

void BM_LoaderDeviceList(benchmark::State& state) {
  CLoadThread loader;
  int round = 1;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string json = DeviceList(round++);
    state.ResumeTiming();
    loader.DoDownDevJson(1, json.data(), static_cast<int>(json.size()));
  }
}
BENCHMARK(BM_LoaderDeviceList)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
