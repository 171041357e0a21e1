// The address queue against a slow geocoder (the sim answers each address
// 200 ms late), after an outage left 400 look-ups of moving vehicles waiting:
// - visible_ms: until the 20 alarm rows on screen, asked after the backlog,
//   all have their addresses; aim a few seconds.
// - drain_ms: until the whole queue is answered; aim seconds, not minutes.
// The sim's map data are read from the build's program folder.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "GPSAddreeParseManager.h"
#include "qt/SimGeocoder.h"
#include "vuzedar.h"

namespace {

constexpr int kBacklog = 400;
constexpr int kVisible = 20;
constexpr int kDelayMs = 200;
// Points 1 km apart across France, none sharing its rounded position.
constexpr int kFirstLng = 2000000, kFirstLat = 46000000, kStep = 10000;

// The user value of the requests on screen.
int g_onScreen = 0;

struct Counts {
  std::atomic<int> visible{0};
  std::atomic<int> all{0};
};

void OnAnswer(int, const wchar_t*, int, void* user, void* context) {
  auto* counts = static_cast<Counts*>(context);
  if (user != nullptr) ++counts->visible;
  ++counts->all;
}

bool WaitUntil(const std::atomic<int>& count, int wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (count.load() < wanted) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void BM_AddressQueueAfterAnOutage(benchmark::State& state) {
  qt::SimGeocoder sim("bench-geocoder-queue");
  std::string error;
  if (!sim.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  sim.SetDelay(kDelayMs);
  MAP_InitLangague(L"en_US");
  CGPSAddreeParseManager* manager = CGPSAddreeParseManager::GetInstance();
  manager->SetMapTypeOverride(1);
  int round = 0;
  double visibleMs = 0, drainMs = 0;
  for (auto _ : state) {
    manager->OpenGeocoder();
    Counts counts;
    // Each round asks about points no round before asked about.
    const int lat = kFirstLat + (round++) * 2 * kStep;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kBacklog; ++n) {
      manager->ParseAddress(&OnAnswer, &counts, nullptr, kFirstLng + n * kStep, lat,
                            CGPSAddreeParseManager::PRIORITY_BACKGROUND);
    }
    for (int n = 0; n < kVisible; ++n) {
      manager->ParseAddress(&OnAnswer, &counts, &g_onScreen, kFirstLng + n * kStep, lat + kStep);
    }
    if (!WaitUntil(counts.visible, kVisible)) state.SkipWithError("the visible rows got no addresses");
    visibleMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WaitUntil(counts.all, kBacklog + kVisible)) state.SkipWithError("the queue did not drain");
    drainMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    manager->CloseGeocoder();
  }
  manager->SetMapTypeOverride(-1);
  state.counters["visible_ms"] = visibleMs;
  state.counters["drain_ms"] = drainMs;
  state.counters["geocoder_delay_ms"] = kDelayMs;
}
BENCHMARK(BM_AddressQueueAfterAnOutage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QORVI_PROGRAM_DIR", QORVI_BENCH_PROGRAM_DIR, 0);
  setenv("QORVI_DISPLAY", "headless", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
