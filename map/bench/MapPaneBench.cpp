// Speed of the main map pane on a 1600 x 1000 map with clustering on, the
// vehicles going through the pane as the event pane puts them there:
// - 5,000 vehicles moving, one status each per second: a redraw frame with
//   the 84 statuses that arrive in one 16-ms frame, and the whole second of
//   5,000 updates; aim under 16 ms for the frame.
// - 100,000 vehicles: the first full draw of a fresh screen (basemap tiles
//   dropped) and a pan by dragging; aim under 50 ms each.
// The basemap data are read from the build's program folder.
#include <benchmark/benchmark.h>

#include <afxwin.h>
#include <stdlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "GpsRecords.h"
#include "ProgramResources.h"
#include "UserMapConfig.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "jobhive.h"
#include "qt/Pump.h"
#include "vuzedar.h"
#include "vuzedar_benchmain.h"
#include "vuzedar_testhook.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1000;
constexpr double kLng = 116.397, kLat = 39.909;
constexpr int kFramePushes = 5000 * 16 / 1000 + 4;  // statuses of one 60 Hz frame at 5,000 a second

struct FleetCar {
  CVehicleBase* vehicle;
  CDevBase* device;
  int key;
};

CVehicleBase* MakeVehicle(int id) {
  char idno[16];
  snprintf(idno, sizeof(idno), "M%d", 500000 + id);
  _GPSVehicleInfo info = {};
  info.nID = id;
  strncpy(info.szIDNO, idno, sizeof(info.szIDNO) - 1);
  snprintf(info.szName, sizeof(info.szName), "Car %d", id);
  info.nDevType = 1;
  info.ucChnCount = 4;
  info.ucIcon = 1;
  CVehicleBase* vehicle = CFactoryVehicle::Create(1);
  vehicle->SetVehicleInfo(&info);
  vehicle->SetIdno(idno);
  CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
  _GPSDeviceInfo device = {};
  device.nID = id;
  strncpy(device.szVehiIDNO, idno, sizeof(device.szVehiIDNO) - 1);
  strncpy(device.szDevIDNO, idno, sizeof(device.szDevIDNO) - 1);
  strncpy(device.szChnList, "1,2,3,4", sizeof(device.szChnList) - 1);
  device.nDevType = 1;
  CDevBase* dev = CFactoryDevice::Create(1);
  dev->SetDevInfo(device);
  vehicle->AddDevice(dev);
  CVMgrDevice::GetInstance()->AddDevice(dev);
  return vehicle;
}

void Report(const FleetCar& car, double lng, double lat, int second) {
  _GPSVehicleState state = {};
  memcpy(state.szDevIDNO, car.device->GetIdno(), sizeof(state.szDevIDNO) - 1);
  state.Gps.Time.SetYear(2026);
  state.Gps.Time.SetMonth(5);
  state.Gps.Time.SetDay(1 + second / 86400 % 28);
  state.Gps.Time.SetHour(static_cast<unsigned>(second / 3600 % 24));
  state.Gps.Time.SetMinute(static_cast<unsigned>(second / 60 % 60));
  state.Gps.Time.SetSecond(static_cast<unsigned>(second % 60));
  state.Gps.nLongitude = static_cast<int32_t>(lng * 1e6);
  state.Gps.nLatitude = static_cast<int32_t>(lat * 1e6);
  state.Gps.nStatus[0] = 1;
  state.Gps.uLinkWord = 1;
  car.vehicle->UpdateStatus(&state, 1);
}

// The client area's map manager with its main pane on a loaded map.
class Host {
 public:
  Host() {
    RegisterProgramResources();
    main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    thread_.m_bAutoDelete = FALSE;
    thread_.m_pMainWnd = &main_;
    AfxSetThread(&thread_);
    JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
    uint8_t config[CUserMapConfig::kConfigSize] = {};
    const int32_t centre[3] = {static_cast<int32_t>(kLng * 1e6), static_cast<int32_t>(kLat * 1e6), 12};
    memcpy(config + 4, centre, sizeof(centre));
    CUserMapConfig::GetInstance()->SetConfig(1, config);
    manager_ = new CDlgPaneMapManager(&main_);
    manager_->Create(CDlgPaneMapManager::IDD, &main_);
    manager_->MoveWindow(0, 0, kWidth, kHeight);
    manager_->ShowWindow(SW_SHOW);
    pane_ = manager_->GetPaneMap();
    pane_->InitMap();
    qt::PumpUntilIdle();
  }
  CDlgPaneMap* pane() { return pane_; }
  HMAP map() { return pane_->GetMapHandle(); }

  // Vehicles spread over `span` degrees around the centre, on the map through the pane.
  std::vector<FleetCar> AddCars(int count, double span) {
    std::vector<FleetCar> cars;
    cars.reserve(static_cast<size_t>(count));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> spread(-0.5, 0.5);
    for (int n = 0; n < count; ++n) {
      CVehicleBase* vehicle = MakeVehicle(nextId_++);
      FleetCar car{vehicle, vehicle->GetMainDevice(), 0};
      Report(car, kLng + spread(random) * span, kLat + spread(random) * span * 0.6, 1);
      pane_->InsertVehicle(&car.key, vehicle, 0);
      pane_->UpdateVehicle(car.key, vehicle, 1, CString());
      cars.push_back(car);
    }
    CVMgrVehicle::InstallVehicleLinks();
    MAP_UpdateVehicleByList(map());
    return cars;
  }
  void Clear(const std::vector<FleetCar>& cars) {
    for (const FleetCar& car : cars) pane_->DeleteVehicle(car.key);
  }

 private:
  CWnd main_;
  CWinThread thread_;
  CDlgPaneMapManager* manager_ = nullptr;
  CDlgPaneMap* pane_ = nullptr;
  int nextId_ = 900001;
};

Host& TheHost() {
  static Host* host = new Host;
  return *host;
}

// Moves `count` cars one step along their heading, as a second of pushes brings them.
void MoveCars(CDlgPaneMap* pane, std::vector<FleetCar>& cars, size_t& next, int count, int second) {
  for (int n = 0; n < count; ++n) {
    FleetCar& car = cars[next];
    next = (next + 1) % cars.size();
    const _GPSVehicleState* state = car.vehicle->GetGpsState();
    const double step = ((car.key % 7) - 3) * 0.0002;
    Report(car, state->Gps.nLongitude / 1e6 + step, state->Gps.nLatitude / 1e6 - step, second);
    pane->UpdateVehicle(car.key, car.vehicle, 1, CString());
  }
}

void BM_Pane5000MovingFrame(benchmark::State& state) {
  Host& host = TheHost();
  std::vector<FleetCar> cars = host.AddCars(5000, 0.3);
  vuzhook::RenderFrame(host.map());
  size_t next = 0;
  int second = 2;
  for (auto _ : state) {
    MoveCars(host.pane(), cars, next, kFramePushes, second++);
    vuzhook::RenderFrame(host.map());
  }
  state.counters["clusters"] = vuzhook::ClusterCount(host.map());
  state.counters["aim_ms"] = 16;
  host.Clear(cars);
}
BENCHMARK(BM_Pane5000MovingFrame)->Unit(benchmark::kMillisecond);

void BM_Pane5000MovingSecond(benchmark::State& state) {
  Host& host = TheHost();
  std::vector<FleetCar> cars = host.AddCars(5000, 0.3);
  size_t next = 0;
  int second = 100;
  for (auto _ : state) {
    MoveCars(host.pane(), cars, next, 5000, second++);
    vuzhook::RenderFrame(host.map());
  }
  state.counters["clusters"] = vuzhook::ClusterCount(host.map());
  host.Clear(cars);
}
BENCHMARK(BM_Pane5000MovingSecond)->Unit(benchmark::kMillisecond);

std::vector<FleetCar>& HundredThousand() {
  static std::vector<FleetCar> cars = TheHost().AddCars(100000, 8);
  return cars;
}

void BM_Pane100kFirstDraw(benchmark::State& state) {
  Host& host = TheHost();
  HundredThousand();
  for (auto _ : state) {
    vuzhook::DropTiles(host.map());
    vuzhook::RenderFrame(host.map());
  }
  state.counters["clusters"] = vuzhook::ClusterCount(host.map());
  state.counters["aim_ms"] = 50;
}
BENCHMARK(BM_Pane100kFirstDraw)->Unit(benchmark::kMillisecond);

// A drag of 200 pixels and the frame it causes, back and forth.
void BM_Pane100kPan(benchmark::State& state) {
  Host& host = TheHost();
  HundredThousand();
  const HWND window = vuzhook::MapWindow(host.map());
  vuzhook::RenderFrame(host.map());
  int direction = 1;
  for (auto _ : state) {
    const int x = kWidth / 2, y = kHeight / 2;
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 200 * direction, y + 100 * direction));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x + 200 * direction, y + 100 * direction));
    vuzhook::RenderFrame(host.map());
    direction = -direction;
  }
  state.counters["clusters"] = vuzhook::ClusterCount(host.map());
  state.counters["aim_ms"] = 50;
}
BENCHMARK(BM_Pane100kPan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vuzhook::RunMapBenchmarks(argc, argv, QORVI_BENCH_PROGRAM_DIR, "bench_map_pane"); }
