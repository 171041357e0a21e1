// Speed of a 1,000,000-point track on a 1600 x 1000 map:
// - query to first draw: the points taken in as the network library hands
//   them over (from memory, and from an in-process qorvi-sim for a month of
//   one vehicle), then the map track made, its first stretch pushed and a
//   frame drawn;
// The first track of a process lands in fresh memory, which this machine
// charges for page by page; each repetition of the first draw also times
// writing the same bytes into fresh memory (`fresh_ms`) in the same process
// and gives its own wall time as a multiple of that (`x_fresh`). CPU time is the
// whole process's, the worker that faults the points in included.
// - one replay step: the stretch check, the vehicle marker moved to the next
//   point with its texts, and a frame drawn.
// - one replay frame at the top speed (a point every 10 ms, four a 40 ms
//   frame) late in the day: the replay steps of the frame, the map drawn, and
//   the speed and fuel charts drawn with their bars up to the point reached
//   (the charts' work grows with the points already replayed); the frames
//   cross the end of the drawn part once, where a stretch of points is
//   pushed to the map (`stretch_ms`). Aim: 25 fps, every frame within 40 ms
//   (`max_ms`).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TrackMapDraw.h"
#include "TrackPointIntake.h"
#include "TrackSearch.h"
#include "UnitText.h"
#include "VehicleTrack.h"
#include "WndTrackBackInfo.h"
#include "jobhive.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "vuzedar.h"
#include "vuzedar_benchmain.h"
#include "vuzedar_testhook.h"
#include "wirox.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1000;
constexpr int kPoints = 1000000;

struct Map {
  HWND container = nullptr;
  HMAP map = nullptr;

  Map() {
    static const bool registered = [] {
      WNDCLASSEXW info{};
      info.cbSize = sizeof(info);
      info.lpfnWndProc = DefWindowProcW;
      info.lpszClassName = L"TrackBenchContainer";
      return RegisterClassExW(&info) != 0;
    }();
    (void)registered;
    container = CreateWindowExW(0, L"TrackBenchContainer", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, nullptr, nullptr);
    MAP_InitMap(1, container, 12, L"116.397", L"39.909", 1, L"default", 0, L"0,1,3,", &map, 1);
    qt::PumpUntilIdle();
  }
  ~Map() {
    MAP_FreeMap(map);
    DestroyWindow(container);
    qt::PumpUntilIdle();
  }
};

// Library records of a vehicle driving one point a second through the map.
std::vector<uint8_t> MakeRecords() {
  std::vector<uint8_t> records(static_cast<size_t>(kPoints) * TrackLibRecord::kSize);
  for (int i = 0; i < kPoints; ++i) {
    uint8_t* record = records.data() + static_cast<size_t>(i) * TrackLibRecord::kSize;
    std::memcpy(record + TrackLibRecord::kVehiIdno, "B-41001", 8);
    std::memcpy(record + TrackLibRecord::kDevIdno, "D-41001", 8);
    _GPSVehicleGps gps = {};
    const int day = i / 86400, second = i % 86400;
    gps.Time.SetYear(2026);
    gps.Time.SetMonth(1 + day / 28);
    gps.Time.SetDay(1 + day % 28);
    gps.Time.SetHour(static_cast<unsigned>(second / 3600));
    gps.Time.SetMinute(static_cast<unsigned>(second / 60 % 60));
    gps.Time.SetSecond(static_cast<unsigned>(second % 60));
    gps.nStatus[0] = 3;
    gps.uSpeedFuel = 400 | (1500u << 14);
    gps.uMileage = 1000000 + static_cast<uint32_t>(i) * 11;
    gps.nLongitude = 116300000 + (i % 20000) * 10;
    gps.nLatitude = 39850000 + (i / 20000 % 50) * 2000 + (i % 997);
    std::memcpy(record + TrackLibRecord::kGps, &gps, sizeof(gps));
    std::memcpy(record + TrackLibRecord::kTime, &gps.Time, sizeof(gps.Time));
  }
  return records;
}

// The task pool's workers, as the client runs them.
void StartWorkers() {
  static const bool started = JOBHIVE_InitialzieWorkThreadJobHive(2) != 0;
  (void)started;
}

double NowMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Milliseconds to write `bytes` into fresh memory, given back afterwards.
double FreshMemoryMs(size_t bytes) {
  const double began = NowMs();
  void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory != nullptr) {
    std::memset(memory, 1, bytes);
    benchmark::DoNotOptimize(memory);
    VirtualFree(memory, 0, MEM_RELEASE);
  }
  return NowMs() - began;
}

// As the library does: the count first, then every point.
void TakeIn(CTrackPointIntake& intake, const std::vector<uint8_t>& records) {
  intake.OnTrackCount(TrackCountRecord{kPoints, 0, 0});
  for (int i = 0; i < kPoints; ++i) intake.OnTrackData(records.data() + static_cast<size_t>(i) * TrackLibRecord::kSize);
}

// The map and the intake of one benchmark, the intake reporting to a window.
struct Replay {
  Map m;
  qt::MessageRecorder control;
  CTrackPointIntake intake;

  Replay() { intake.SetWindows(control.hwnd(), control.hwnd()); }
};

void FirstDraw(CTrackMapDraw& draw, CTrackPointIntake& intake, HMAP map) {
  draw.SetMap(map);
  draw.MakeTracks(1);
  draw.PushTrackPoints(intake.CopyPoints(), {}, 0, intake.GetFirstGood(), intake.GetPointCount());
  vuzhook::RenderFrame(map);
}

void BM_IntakeToFirstDraw(benchmark::State& state) {
  static const std::vector<uint8_t> records = MakeRecords();
  StartWorkers();
  Replay replay;
  CTrackPointIntake& intake = replay.intake;
  double firstDrawMs = 0;
  for (auto _ : state) {
    const double began = NowMs();
    CTrackMapDraw draw;
    TakeIn(intake, records);
    FirstDraw(draw, intake, replay.m.map);
    firstDrawMs += NowMs() - began;
    state.PauseTiming();
    draw.DeleteTracks();
    intake.ClearPoints();
    qt::PumpUntilIdle();
    state.ResumeTiming();
  }
  // After the track: memory given back before it would have been handed to
  // the track's points again at once, which fresh memory is not.
  const double freshMs = FreshMemoryMs(static_cast<size_t>(kPoints) * sizeof(_VehicleTrack_S));
  state.counters["points"] = kPoints;
  state.counters["fresh_ms"] = freshMs;
  state.counters["x_fresh"] = firstDrawMs / static_cast<double>(state.iterations()) / freshMs;
}

void BM_SimQueryToFirstDraw(benchmark::State& state) {
  static qt::SimLogin* login = [] {
    StartWorkers();
    auto* made = new qt::SimLogin("trackbench", 2, 41);
    std::string error;
    if (!made->Start(&error)) std::fprintf(stderr, "bench_track: %s\n", error.c_str());
    return made;
  }();
  const std::string idno = login->GetFleet().vehicles[0].devices.front().idno;
  Replay replay;
  CTrackPointIntake& intake = replay.intake;
  qt::MessageRecorder& control = replay.control;
  CTrackSearch search(&intake);
  SYSTEMTIME begin = {2026, 9, 0, 1, 0, 0, 0, 0}, end = {2026, 10, 0, 6, 0, 0, 0, 0};
  int points = 0;
  for (auto _ : state) {
    CTrackMapDraw draw;
    control.Clear();
    search.SetParam(CString(idno.c_str()), begin, end, 0, 0, 1);
    search.Start();
    qt::PumpUntil([&] { return control.Count(WM_TRACK_QUERY_MSG) > 0; }, 600000);
    FirstDraw(draw, intake, replay.m.map);
    state.PauseTiming();
    search.Stop();
    points = intake.GetPointCount();
    draw.DeleteTracks();
    intake.ClearPoints();
    qt::PumpUntilIdle();
    state.ResumeTiming();
  }
  state.counters["points"] = points;
}

// The whole day taken in and drawn first, ready to be replayed.
struct DrawnDay {
  Replay replay;
  CTrackMapDraw draw;
  std::vector<_VehicleTrack_S*> points;

  DrawnDay() {
    static const std::vector<uint8_t> records = MakeRecords();
    TakeIn(replay.intake, records);
    FirstDraw(draw, replay.intake, replay.m.map);
    points = replay.intake.CopyPoints();
  }
};

// One replay step as the control makes it at the top speed.
void ReplayStep(CTrackMapDraw& draw, const std::vector<_VehicleTrack_S*>& points, int index) {
  draw.PushTrackPoints(points, {}, index, 0, kPoints);
  const _VehicleTrack_S& point = *points[static_cast<size_t>(index)];
  CString speed;
  speed.Format(L"%.1f km/h", TrackSpeed(point) / 10.0);
  MAP_TKUpdateMarker(draw.GetTrack(), CTrackMapDraw::kVehicleKey, L"B-41001", FormatLongitude(&point.Gps.nLongitude),
                     FormatLatitude(&point.Gps.nLatitude), GetDirectionSector(point.Gps.uHeading & 0x1FF), 0, L"",
                     L"ACC on", 1, speed, FormatSystemTime(PackedTimeToSystemTime(point.Gps.Time)));
}

void BM_ReplayStep(benchmark::State& state) {
  DrawnDay day;
  CTrackMapDraw& draw = day.draw;
  const std::vector<_VehicleTrack_S*>& points = day.points;
  int index = 0;
  for (auto _ : state) {
    ReplayStep(draw, points, index);
    vuzhook::RenderFrame(day.replay.m.map);
    index = (index + 1) % kPoints;
  }
  state.counters["drawn"] = draw.GetDrawnIndex();
}

void BM_ReplayFrameWithCharts(benchmark::State& state) {
  DrawnDay day;
  CTrackMapDraw& draw = day.draw;
  const std::vector<_VehicleTrack_S*>& points = day.points;
  CWnd panel;
  panel.CreateEx(0, AfxRegisterWndClass(0), L"charts", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 200), nullptr, 0);
  CWndTrackSpeed speedChart;
  CWndTrackYouliang fuelChart;
  CWndTrackBackInfo* const charts[] = {&speedChart, &fuelChart};
  int left = 0;
  for (CWndTrackBackInfo* chart : charts) {
    chart->Create(&panel, 0);
    chart->MoveWindow(left, 0, 400, 200);
    chart->ShowWindow(SW_SHOW);
    chart->SetPoints(points);
    chart->SetShowCount(kPoints);
    left += 400;
  }
  constexpr int kPointsAFrame = 4;
  // Late in the day, a hundred points before the end of the drawn part: the
  // frames cross it and push the day's last stretch.
  const int start = kPoints - CTrackMapDraw::kStretchPoints - 100;
  int index = start;
  const auto drawCharts = [&] {
    for (CWndTrackBackInfo* chart : charts) {
      chart->SetCurIndex(index);
      chart->Invalidate(FALSE);
      chart->UpdateWindow();
    }
  };
  // The replay has come this far: the track and the charts are drawn and
  // shown up to there.
  while (draw.GetDrawnIndex() <= index) draw.PushTrackPoints(points, {}, index, 0, kPoints);
  vuzhook::RenderFrame(day.replay.m.map);
  drawCharts();
  double longestMs = 0, stretchMs = 0;
  for (auto _ : state) {
    const double began = NowMs();
    const int drawnBefore = draw.GetDrawnIndex();
    for (int step = 0; step < kPointsAFrame; ++step) ReplayStep(draw, points, index++);
    vuzhook::RenderFrame(day.replay.m.map);
    drawCharts();
    const double frameMs = NowMs() - began;
    longestMs = std::max(longestMs, frameMs);
    if (draw.GetDrawnIndex() != drawnBefore) stretchMs = std::max(stretchMs, frameMs);
    if (index + kPointsAFrame >= kPoints) index = start;
  }
  state.counters["max_ms"] = longestMs;
  state.counters["stretch_ms"] = stretchMs;
  for (CWndTrackBackInfo* chart : charts) chart->DestroyWindow();
  panel.DestroyWindow();
}

}  // namespace

BENCHMARK(BM_IntakeToFirstDraw)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_SimQueryToFirstDraw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ReplayStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayFrameWithCharts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) { return vuzhook::RunMapBenchmarks(argc, argv, QORVI_BENCH_PROGRAM_DIR, "bench_track"); }
