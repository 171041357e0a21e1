// Speed of the map: redraws with many vehicles, clustered or not; updates of
// 100,000 vehicles; the first draw of a screen of basemap at any zoom. The
// basemap data are read from the build's program folder (unless
// QORVI_PROGRAM_DIR names another); without them the program stops at once,
// since a first draw of an empty map measures nothing.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cwchar>
#include <random>
#include <string>

#include "qt/Pump.h"
#include "vuzedar.h"
#include "vuzedar_benchmain.h"
#include "vuzedar_testhook.h"

namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr double kLng = 116.397, kLat = 39.909;

struct Map {
  HWND container = nullptr;
  HMAP map = nullptr;

  explicit Map(int zoom) {
    static const bool registered = [] {
      WNDCLASSEXW info{};
      info.cbSize = sizeof(info);
      info.lpfnWndProc = DefWindowProcW;
      info.lpszClassName = L"MapBenchContainer";
      return RegisterClassExW(&info) != 0;
    }();
    (void)registered;
    vuzhook::WaitForBasemap();
    container = CreateWindowExW(0, L"MapBenchContainer", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, nullptr, nullptr);
    MAP_InitMap(1, container, zoom, L"116.397", L"39.909", 1, L"default", 0, L"0,1,3,", &map, 1);
    qt::PumpUntilIdle();
  }
  ~Map() {
    MAP_FreeMap(map);
    DestroyWindow(container);
    qt::PumpUntilIdle();
  }
  // Vehicles spread over the screen at the map's zoom (spanDegrees wide).
  void AddVehicles(int count, double spanDegrees) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-0.5, 0.5);
    wchar_t lng[32], lat[32];
    for (int key = 1; key <= count; ++key) {
      MAP_InsertVehicle(map, key);
      MAP_SetVehicleName(map, key, L"粤B12345");
      std::swprintf(lng, 32, L"%f", kLng + spread(random) * spanDegrees);
      std::swprintf(lat, 32, L"%f", kLat + spread(random) * spanDegrees * 0.6);
      MAP_UpdateVehicleEx(map, key, lng, lat, key % 8, key % 4, L"", L"", L"", 0);
    }
    MAP_UpdateVehicleByList(map);
  }
};

void Redraw(benchmark::State& state, bool cluster) {
  Map m(12);
  m.AddVehicles(5000, 0.3);
  MAP_SetClusterEnable(m.map, cluster ? 0 : 1);
  vuzhook::RenderFrame(m.map);  // tiles drawn once, as on a screen already shown
  for (auto _ : state) vuzhook::RenderFrame(m.map);
  state.counters["clusters"] = vuzhook::ClusterCount(m.map);
}

void BM_Redraw5000Clustered(benchmark::State& state) { Redraw(state, true); }
void BM_Redraw5000Unclustered(benchmark::State& state) { Redraw(state, false); }

// One update round of 100,000 vehicles as a second of status pushes brings
// it: each UpdateVehicleEx is one UI-thread call, then the list update and
// the redraw it causes.
void BM_UpdateVehicleEx100k(benchmark::State& state) {
  Map m(5);
  m.AddVehicles(100000, 30);
  MAP_SetClusterEnable(m.map, 0);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> pick(1, 100000);
  wchar_t lng[32], lat[32];
  for (auto _ : state) {
    int key = pick(random);
    std::swprintf(lng, 32, L"%f", kLng + (key % 300) * 0.05 - 7.5);
    std::swprintf(lat, 32, L"%f", kLat + (key % 200) * 0.05 - 5);
    MAP_UpdateVehicleEx(m.map, key, lng, lat, key % 8, 1, L"45 km/h", L"2026-01-01 08:00:00", L"", 0);
  }
}

void BM_UpdateByListAndRedraw100k(benchmark::State& state) {
  Map m(5);
  m.AddVehicles(100000, 30);
  MAP_SetClusterEnable(m.map, 0);
  vuzhook::RenderFrame(m.map);
  for (auto _ : state) {
    MAP_UpdateVehicleByList(m.map);
    vuzhook::RenderFrame(m.map);
  }
  state.counters["clusters"] = vuzhook::ClusterCount(m.map);
}

void BM_BasemapFirstDraw(benchmark::State& state) {
  Map m(int(state.range(0)));
  for (auto _ : state) {
    vuzhook::DropTiles(m.map);
    vuzhook::RenderFrame(m.map);
  }
}

}  // namespace

BENCHMARK(BM_Redraw5000Clustered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw5000Unclustered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateVehicleEx100k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateByListAndRedraw100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BasemapFirstDraw)->DenseRange(2, 18, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return vuzhook::RunMapBenchmarks(argc, argv, QORVI_BENCH_PROGRAM_DIR, "bench_vuzedar"); }
