// Login and loading against qorvi-sim on a free loopback port, one server
// build and status-route switch per child process (the registries of a
// process only grow, and the switch is read once per process).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>

#include "Fleet.h"
#include "LoginSequence.h"
#include "MgrJsonSubscribe.h"
#include "SessionTestSupport.h"
#include "SimServer.h"
#include "StatusRoute.h"
#include "SubVehiAlarm.h"
#include "TrakonDlg.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleRunning.h"
#include "VekClientApp.h"
#include "jobhive.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kPassword = "Gr33n-Harbour";
constexpr int kVehicles = 12;

class SimLoginView : public ILoginView {
 public:
  HWND GetLoginWnd() override { return window.hwnd(); }
  void ShowMessageTip(int textId) override { tip = textId; }
  void EnableLoginInput(bool) override {}
  void EnableLoginButton(bool) override {}
  void FocusUserBox() override {}
  bool IsAutoLoginChecked() override { return false; }
  void RememberLogin(const CString&, const CString&) override {}
  void SaveLoginRecord() override {}
  void CloseWindow(int result) override { closedWith = result; }

  qt::MessageRecorder window;
  int tip = 0;
  int closedWith = -1;
};

class AlarmIntake : public CTrakonDlg {
 public:
  int alarms = 0;

 protected:
  void DoAlarmAction(int, const _GPSVehicleAlarm*) override { ++alarms; }
};

// Pumps until the condition holds; the far end answers over the network.
bool PumpUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    qt::PumpUntilIdle();
    std::this_thread::yield();
  }
  return true;
}

bool Fail(const char* what) {
  fprintf(stderr, "%s\n", what);
  return false;
}

struct Server {
  int build;
  int useJsonSubs;  // [CONFIG] IsUseJsonSubsGps
};

void PrintTo(const Server& server, std::ostream* out) {
  *out << "build " << server.build << ", IsUseJsonSubsGps " << server.useJsonSubs;
}

// Hands the devices to the channel that brings their alarms, as the main
// window does after login: the vehicle-alarm subscription beside the
// running-state channel when the switch is off, else the JSON alarm
// subscription of the route. With the switch on, an old server's running
// route has no alarm channel at all.
bool SubscribeAlarms(StatusRouteKind route, int useJsonSubs, const IdnoEntry* idnos, int count, HWND notify) {
  if (route != STATUS_ROUTE_RUNNING) {
    UpdateStatusRouteDevices(idnos, count);
    return true;
  }
  if (useJsonSubs != 0) return false;
  CSubVehiAlarm::GetInstance()->SetNotify(notify, WM_VEHICLE_ALARM_SUB);
  CSubVehiAlarm::GetInstance()->Start();
  CSubVehiAlarm::GetInstance()->SetDevices(reinterpret_cast<const char(*)[32]>(idnos), count);
  return true;
}

// One login: loads the whole fleet, opens the route the build and the switch
// ask for, sees a vehicle move and, where the route has an alarm channel, an
// alarm raised in the sim reach the main window's intake.
bool LoginAndWatch(const Server& server) {
  const int build = server.build;
  setenv("QORVI_TEST_JSON_SUBS", server.useJsonSubs != 0 ? "1" : "0", 1);
  sessiontest::UseTestFolders();
  const fs::path dir = fs::temp_directory_path() / ("session-sim-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  wiroxhook::SetPinFile((dir / "pins").string());
  qorvisim::SimOptions options;
  options.port = 0;
  options.dataDir = (dir / "sim").string();
  options.settings.build = build;
  options.settings.pushIntervalMs = 0;
  options.settings.alarmPerMille = 0;
  qorvisim::Fleet fleet = qorvisim::Fleet::Generate(kVehicles, 7, kPassword);
  qorvisim::SimServer sim(fleet, options);
  std::string error;
  if (!sim.Start(&error)) return Fail(error.c_str());
  WIROX_Initialize(0);

  SimLoginView view;
  AlarmIntake main;
  JOBHIVE_InitialzieMainThreadJobHive(view.window.hwnd());
  CLoginSequence sequence(&view);
  std::map<UINT, int> seen;
  view.window.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_LOGIN_MSG) sequence.OnLoginMsg(static_cast<int>(wParam));
    if (message == WM_MSG_LOAD) sequence.OnLoadStage(static_cast<int>(wParam), lParam);
    return std::nullopt;
  });
  CVekClientApp::GetInstance()->SetMainWndInitialised(0);
  CString password(kPassword);
  sequence.OnLoginButton(L"127.0.0.1", sim.Port(), L"admin", password);
  if (!PumpUntil([&] { return (CVekClientApp::GetInstance()->GetLoadStageMask() & 1u) != 0 || view.tip != 0; })) {
    return Fail("loading did not finish");
  }
  if (view.tip != 0) return Fail(("the login failed with text " + std::to_string(view.tip)).c_str());
  if (CVMgrVehicle::GetInstance()->GetCount() != kVehicles) return Fail("not every vehicle was loaded");

  wiroxhook::ClearCalls();
  const StatusRouteKind route = OpenStatusRoute();
  if (route != ChooseStatusRoute(server.useJsonSubs, build)) return Fail("wrong status route");
  const char* expectedOpen = route == STATUS_ROUTE_RUNNING    ? "WIROX_VROpenVehiRun"
                             : route == STATUS_ROUTE_JSON_ALL ? "WIROX_JsonOpenSubscribeEx 4"
                                                              : "WIROX_JsonOpenSubscribeEx 9";
  const auto calls = wiroxhook::Calls();
  if (calls.empty() || calls.front() != expectedOpen) return Fail("the route opened another channel");
  IdnoEntry* idnos = nullptr;
  int count = 0;
  CVMgrDevice::GetInstance()->ListIdnos(idnos, count);
  if (route == STATUS_ROUTE_RUNNING) {
    std::map<int, CDevBase*> devices;
    for (int i = 0; i < count; ++i) {
      CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(idnos[i].szIdno);
      if (device != nullptr) devices[device->GetDevId()] = device;
    }
    CVehicleRunning::GetInstance()->AddDevices(devices);
    CVehicleRunning::GetInstance()->UpdateDeviceList();
  }
  const bool alarmChannel = SubscribeAlarms(route, server.useJsonSubs, idnos, count, view.window.hwnd());
  delete[] idnos;

  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(fleet.vehicles[0].devices[0].idno.c_str());
  if (vehicle == nullptr) return Fail("the first vehicle is not registered");
  // The network thread writes the record meanwhile: read a copy.
  const auto longitudeNow = [vehicle] {
    _GPSVehicleState state;
    vehicle->CopyGpsState(state);
    return state.Gps.nLongitude;
  };
  const int32_t longitude = longitudeNow();
  const bool moved = PumpUntil([&] {
    sim.Tick(30);
    return longitudeNow() != longitude;
  });
  if (!moved) return Fail("the vehicle did not move in the registry");

  if (alarmChannel) {
    // The device list reaches the server on the library's own thread: the
    // alarm is raised again until one has come through.
    const bool alarmed = PumpUntil([&] {
      sim.RaiseAlarm(fleet.vehicles[0].devices[0].idno, 11, 0);
      SendMessageW(view.window.hwnd(), WM_KICKIDLE, 0, 0);
      return main.alarms > 0;
    });
    if (!alarmed) return Fail("the alarm did not reach the main window");
  }
  if (route == STATUS_ROUTE_RUNNING && alarmChannel) CSubVehiAlarm::GetInstance()->Stop();
  CloseStatusRoute();
  WIROX_LogoutDirSvr();
  JOBHIVE_UninitialzieMainThreadJobHive();
  return true;
}

class SessionSimTest : public ::testing::TestWithParam<Server> {};

TEST_P(SessionSimTest, LoginLoadsTheFleetAndKeepsItCurrent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit(LoginAndWatch(GetParam()) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// With the switch off every server keeps the running-state channel, and its
// alarms come through the vehicle-alarm subscription.
INSTANTIATE_TEST_SUITE_P(Builds, SessionSimTest,
                         ::testing::Values(Server{8190906, 1}, Server{8200825, 1}, Server{8211102, 1},
                                           Server{8211103, 1}, Server{8211221, 1}, Server{8190906, 0},
                                           Server{8211221, 0}),
                         [](const ::testing::TestParamInfo<Server>& info) {
                           const Server& server = info.param;
                           return std::to_string(server.build) + (server.useJsonSubs != 0 ? "" : "_JsonSubsOff");
                         });

}  // namespace
