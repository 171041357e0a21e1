// Search results of 10,000 files drawn on the record timelines: the bars
// added one by one as the results window adds found files, then the window
// painted. Aim: under 100 ms ("aim_ms").
#include <benchmark/benchmark.h>

#include <afxwin.h>

#include "WndRecordInfo.h"
#include "qt/Pump.h"

namespace {

constexpr int kFiles = 10000;
constexpr int kRows = 4;

void BM_TimelineOfTenThousandFiles(benchmark::State& state) {
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), L"results", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1400, 400), nullptr, 0);
  CWndRecordInfo timeline;
  timeline.Create(&parent, CRect(0, 0, 1 + 48 * 28, 300));
  qt::PumpUntilIdle();
  for (auto _ : state) {
    timeline.Clear();
    for (int n = 0; n < kFiles; ++n) {
      const int begin = (n / kRows) * 86400 / (kFiles / kRows);
      timeline.AddSegment(n % kRows, begin, begin + 30, n % 7 == 0 ? 1 : 0);
    }
    timeline.UpdateWindow();
  }
  state.counters["files"] = kFiles;
  state.counters["aim_ms"] = 100;
  timeline.DestroyWindow();
  parent.DestroyWindow();
}
BENCHMARK(BM_TimelineOfTenThousandFiles)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
