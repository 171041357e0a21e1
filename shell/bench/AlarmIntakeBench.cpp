// Alarms pushed by an in-process qorvi-sim to the event pane: 10,000 at
// once, through the vehicle-alarm subscription, the main window's dispatch by
// the sample alarm plug-in, the event pane's list with an icon on the main map
// and the address from the sim's geocoder. One iteration is the burst until
// the last alarm is dispatched and the list shows the newest 512. Counters:
// wall time and process CPU time per alarm; aim under 50 us.
#include <benchmark/benchmark.h>

#include <afxwin.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlarmMarkerManager.h"
#include "DlgPaneEvent.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "Fleet.h"
#include "GPSAddreeParseManager.h"
#include "PluginAlarmMgr.h"
#include "SimServer.h"
#include "SubVehiAlarm.h"
#include "TrakonDlg.h"
#include "UserMapConfig.h"
#include "VMgrVehicle.h"
#include "jobhive.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimGeocoder.h"
#include "qt/SimLogin.h"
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

// The sims, the windows and the subscription, made once.
class Host {
 public:
  Host() : login_("alarm-bench", kVehicles, 3), geocoder_("alarm-bench-geo") {
    std::string error;
    if (!geocoder_.Start(&error) || !login_.Start(&error)) {
      fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    LoadPlugin();
    for (const qorvisim::SimVehicle& vehicle : login_.GetFleet().vehicles) {
      qt::FleetVehicle wanted;
      wanted.online = 1;
      wanted.idno = vehicle.devices.front().idno.c_str();
      qt::AddFleetVehicle(vehicle.plate.c_str(), wanted);
    }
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
    Subscribe();
  }

  // One burst; false when it did not all come within a minute.
  bool Burst() {
    const int before = main_.dispatched;
    login_.Sim().AlarmBurst(kBurst, kPictureAlarm);
    CXListCtrl& list = events_.GetList(CDlgPaneEvent::LIST_ALARM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (main_.dispatched - before < kBurst || list.GetItemCount() != events_.GetAlarmCount()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump(main_);
    }
    return true;
  }
  // The visible page's addresses, asked for 3 s after the last alarm.
  void WaitForAddresses() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events_.GetAlarmAddress(0).IsEmpty() && std::chrono::steady_clock::now() < deadline) Pump(main_);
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
  void Subscribe() {
    CSubVehiAlarm* subscription = CSubVehiAlarm::GetInstance();
    subscription->SetNotify(main_.GetSafeHwnd(), WM_VEHICLE_ALARM_SUB);
    subscription->Start();
    std::vector<char> idnos;
    for (const qorvisim::SimVehicle& vehicle : login_.GetFleet().vehicles) {
      char entry[32] = {};
      vehicle.devices.front().idno.copy(entry, sizeof(entry) - 1);
      idnos.insert(idnos.end(), entry, entry + sizeof(entry));
    }
    subscription->SetDevices(reinterpret_cast<const char(*)[32]>(idnos.data()), static_cast<int>(idnos.size() / 32));
    const std::string idno = login_.GetFleet().vehicles[0].devices.front().idno;
    while (main_.dispatched == 0) {
      login_.Sim().RaiseAlarm(idno, 2, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Pump(main_);
    }
  }

  qt::SimLogin login_;
  qt::SimGeocoder geocoder_;
  BenchMainWindow main_;
  CWinThread thread_;
  CDlgPaneMapManager* manager_ = nullptr;
  CDlgPaneEvent events_;
};

void BM_TenThousandAlarmsToTheEventPane(benchmark::State& state) {
  static Host* host = new Host;
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    const double cpuStarted = ProcessCpuSeconds();
    if (!host->Burst()) {
      state.SkipWithError("the burst did not come through");
      break;
    }
    cpu += ProcessCpuSeconds() - cpuStarted;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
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
  state.counters["aim_us"] = 50;
}
BENCHMARK(BM_TenThousandAlarmsToTheEventPane)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
