// The client's own work on a burst of 10,000 alarms: records handed to the
// vehicle-alarm subscription's callback on a thread of their own, as the
// library's thread hands them over, then the main window's dispatch by the
// sample alarm plug-in, the event pane's list with an icon on the main map and
// the address from the sim's geocoder (asked for the visible page only, 3 s
// after the last alarm, so outside the timed burst). No platform sim runs in
// the process. One iteration is the burst until the last alarm is dispatched
// and the list shows the newest 512. Counters: wall time and process CPU time
// per alarm (aim under 50 us), and a baseline in the same iteration: the same
// records copied and posted one by one from such a thread to a bare window that
// frees them, the least any intake costs. Measured twice: with the main window
// hidden (nothing is painted) and shown (the map, moved to each alarm's
// vehicle, and the list are painted as they change).
#include <benchmark/benchmark.h>

#include <afxwin.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlarmMarkerManager.h"
#include "DlgPaneEvent.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "GPSAddreeParseManager.h"
#include "GpsRecords.h"
#include "PluginAlarmMgr.h"
#include "SubVehiAlarm.h"
#include "TrakonDlg.h"
#include "UserMapConfig.h"
#include "VMgrVehicle.h"
#include "jobhive.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimGeocoder.h"
#include "qw/Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBurst = 10000;
constexpr int kVehicles = 50;
constexpr UINT kKickIdle = 0x036A;
// An alarm type that gets an icon on the main map.
constexpr int kPictureAlarm = 38;

class BenchMainWindow : public CTrakonDlg {
 public:
  void DoAlarmAction(int action, const _GPSVehicleAlarm* alarm) override {
    ++dispatched;
    CTrakonDlg::DoAlarmAction(action, alarm);
  }
  int dispatched = 0;

 protected:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Pump(BenchMainWindow& main) {
  main.SendMessage(kKickIdle, 0, 0);
  qt::PumpUntilIdle();
}

// Records as the library hands them over: the vehicles in turn, each at its
// own place, with a valid fix.
std::vector<_GPSVehicleAlarm> MakeBurst(const std::vector<std::string>& idnos) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  tagPackedTime at{};
  at.SetYear(static_cast<unsigned>(local.tm_year + 1900));
  at.SetMonth(static_cast<unsigned>(local.tm_mon + 1));
  at.SetDay(static_cast<unsigned>(local.tm_mday));
  at.SetHour(static_cast<unsigned>(local.tm_hour));
  at.SetMinute(static_cast<unsigned>(local.tm_min));
  at.SetSecond(static_cast<unsigned>(local.tm_sec));
  std::vector<_GPSVehicleAlarm> records(kBurst);
  for (int n = 0; n < kBurst; ++n) {
    _GPSVehicleAlarm& record = records[static_cast<size_t>(n)];
    const int vehicle = n % static_cast<int>(idnos.size());
    idnos[static_cast<size_t>(vehicle)].copy(record.szDevIDNO, sizeof(record.szDevIDNO) - 1);
    snprintf(record.szGuid, sizeof(record.szGuid), "%032x", n);
    record.Gps.Time = at;
    record.Gps.uSpeedFuel = 400;
    record.Gps.uHeading = 90 | (1u << 9);
    record.Gps.nStatus[0] = 1 | (1 << 8);
    record.Gps.nLongitude = 114057000 + vehicle * 1500;
    record.Gps.nLatitude = 22543000 + vehicle * 900;
    record.Gps.uLinkWord = 1;
    record.AlarmTime = at;
    record.FileTime = at;
    record.sAlarmType = kPictureAlarm;
    snprintf(record.szDesc, sizeof(record.szDesc), "Picture alarm %d", n);
    snprintf(record.szImgFile, sizeof(record.szImgFile), "alarmpic/%s/%d-1.jpg;alarmpic/%s/%d-2.jpg",
             record.szDevIDNO, n, record.szDevIDNO, n);
  }
  return records;
}

// Frees the blocks posted to it and counts them: the baseline's receiver.
class BareReceiver : public CWnd {
 public:
  static constexpr UINT kBlock = WM_APP + 1;
  int received = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kBlock) return CWnd::WindowProc(message, wParam, lParam);
    delete[] reinterpret_cast<char*>(lParam);
    ++received;
    return 0;
  }
};

// The windows, the fleet and the geocoder, made once.
class Host {
 public:
  Host() : geocoder_("alarm-bench-geo") {
    std::string error;
    if (!geocoder_.Start(&error)) {
      fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    LoadPlugin();
    std::vector<std::string> idnos;
    for (int n = 0; n < kVehicles; ++n) {
      char idno[16] = {};
      snprintf(idno, sizeof(idno), "BENCH%03d", n);
      idnos.emplace_back(idno);
      qt::FleetVehicle wanted;
      wanted.online = 1;
      wanted.idno = idno;
      qt::AddFleetVehicle(idno, wanted);
    }
    records_ = MakeBurst(idnos);
    main_.Create(CTrakonDlg::IDD);
    thread_.m_bAutoDelete = FALSE;
    thread_.m_pMainWnd = &main_;
    AfxSetThread(&thread_);
    JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
    MakeMap();
    events_.Create(CDlgPaneEvent::IDD, &main_);
    events_.MoveWindow(0, 700, 1200, 260);
    events_.SendMessage(WM_PANE_EVENT_RELOAD);
    events_.ShowWindow(SW_SHOW);
    events_.SelectTab(CDlgPaneEvent::LIST_ALARM);
    CSubVehiAlarm::GetInstance()->SetNotify(main_.GetSafeHwnd(), WM_VEHICLE_ALARM_SUB);
    bare_.CreateEx(0, AfxRegisterWndClass(0), L"bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  }

  // One burst; false when it did not all come within a minute.
  bool Burst() {
    const int before = main_.dispatched;
    CSubVehiAlarm* subscription = CSubVehiAlarm::GetInstance();
    std::thread library([this, subscription] {
      for (const _GPSVehicleAlarm& record : records_) {
        CSubVehiAlarm::AlarmInfoCB(&record, static_cast<int>(sizeof(record)), subscription);
      }
    });
    CXListCtrl& list = events_.GetList(CDlgPaneEvent::LIST_ALARM);
    const bool done =
        PumpUntil([&] { return main_.dispatched - before >= kBurst && list.GetItemCount() == events_.GetAlarmCount(); });
    library.join();
    return done;
  }
  // The baseline: the same records copied and posted to a bare window.
  bool BarePosts() {
    const int before = bare_.received;
    const HWND target = bare_.GetSafeHwnd();
    std::thread library([this, target] {
      for (const _GPSVehicleAlarm& record : records_) {
        char* block = new char[sizeof(record)];
        memcpy(block, &record, sizeof(record));
        if (!::PostMessage(target, BareReceiver::kBlock, 0, reinterpret_cast<LPARAM>(block))) delete[] block;
      }
    });
    const bool done = PumpUntil([&] { return bare_.received - before >= kBurst; });
    library.join();
    return done;
  }
  // The visible page's addresses, asked for 3 s after the last alarm.
  void WaitForAddresses() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events_.GetAlarmAddress(0).IsEmpty() && std::chrono::steady_clock::now() < deadline) Pump(main_);
  }
  // Shown, the main window paints its map as the alarms move it.
  void ShowMain(bool shown) {
    main_.ShowWindow(shown ? SW_SHOW : SW_HIDE);
    qt::PumpUntilIdle();
  }
  // Of the listed alarms: those with an icon on the map, those whose address came.
  void CountListed(int* marked, int* addressed) {
    *marked = *addressed = 0;
    for (int n = 0; n < events_.GetAlarmCount(); ++n) {
      const intptr_t alarm = reinterpret_cast<intptr_t>(events_.GetAlarm(n));
      *marked += CAlarmMarkerManager::GetInstance()->FindAlarmKey(alarm) > 0 ? 1 : 0;
      *addressed += events_.GetAlarmAddress(n).IsEmpty() ? 0 : 1;
    }
  }

 private:
  void LoadPlugin() {
    char pattern[] = "/tmp/qvalarmbenchXXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    const fs::path built = fs::path(ALARM_PLUGIN_DIR) / "libpluginalarm_Sample" / "libpluginalarm_Sample.so";
    fs::create_directories(root / "libpluginalarm_Sample");
    fs::copy_file(built, root / "libpluginalarm_Sample" / built.filename());
    CPluginAlarmMgr::GetInstance()->ScanFolders(CString(qw::Utf8ToWide(root.string()).c_str()) + L"\\");
    // The plug-in is loaded: its copy is no longer needed.
    fs::remove_all(root);
  }
  void MakeMap() {
    CGPSAddreeParseManager* geocoder = CGPSAddreeParseManager::GetInstance();
    geocoder->SetMapTypeOverride(1);
    geocoder->OpenGeocoder();
    manager_ = new CDlgPaneMapManager(&main_);
    manager_->Create(CDlgPaneMapManager::IDD, &main_);
    manager_->MoveWindow(0, 0, 1200, 700);
    manager_->ShowWindow(SW_SHOW);
    manager_->GetPaneMap()->InitMap();
    qt::PumpUntilIdle();
  }
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump(main_);
      // Asleep until something comes, as the program's message loop is.
      if (!done()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
  }

  qt::SimGeocoder geocoder_;
  std::vector<_GPSVehicleAlarm> records_;
  BenchMainWindow main_;
  CWinThread thread_;
  CDlgPaneMapManager* manager_ = nullptr;
  CDlgPaneEvent events_;
  BareReceiver bare_;
};

Host* TheHost() {
  static Host* host = new Host;
  return host;
}

void MeasureBurst(benchmark::State& state, bool mainShown) {
  Host* host = TheHost();
  host->ShowMain(mainShown);
  static const bool warm = host->Burst() && host->BarePosts();  // pools and pages made before timing
  if (!warm) state.SkipWithError("the warm-up burst did not come through");
  double wall = 0, cpu = 0, bareCpu = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    const double cpuStarted = ProcessCpuSeconds();
    if (!host->Burst()) {
      state.SkipWithError("the burst did not come through");
      break;
    }
    cpu += ProcessCpuSeconds() - cpuStarted;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.PauseTiming();
    const double bareStarted = ProcessCpuSeconds();
    if (!host->BarePosts()) {
      state.SkipWithError("the baseline's posts did not come through");
      break;
    }
    bareCpu += ProcessCpuSeconds() - bareStarted;
    state.ResumeTiming();
  }
  int marked = 0, addressed = 0;
  host->WaitForAddresses();
  host->CountListed(&marked, &addressed);
  state.counters["listed_on_map"] = marked;
  state.counters["listed_with_address"] = addressed;
  const double alarms = static_cast<double>(state.iterations()) * kBurst;
  state.SetItemsProcessed(static_cast<int64_t>(alarms));
  state.counters["us_per_alarm"] = alarms > 0 ? wall * 1e6 / alarms : 0;
  state.counters["cpu_us_per_alarm"] = alarms > 0 ? cpu * 1e6 / alarms : 0;
  state.counters["bare_post_cpu_us_per_alarm"] = alarms > 0 ? bareCpu * 1e6 / alarms : 0;
  state.counters["cpu_ratio_to_bare_post"] = bareCpu > 0 ? cpu / bareCpu : 0;
  state.counters["aim_us"] = 50;
  host->ShowMain(false);
}

void BM_TenThousandAlarmsToTheEventPane(benchmark::State& state) { MeasureBurst(state, false); }
BENCHMARK(BM_TenThousandAlarmsToTheEventPane)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same burst with the main window shown, so the figure takes in the map's
// and the list's painting.
void BM_AlarmBurstWithMainWindowShown(benchmark::State& state) { MeasureBurst(state, true); }
BENCHMARK(BM_AlarmBurstWithMainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
