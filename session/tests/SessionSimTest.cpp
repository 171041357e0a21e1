// Login and loading against qorvi-sim on a free loopback port, one server
// build per child process (the registries of a process only grow).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "Fleet.h"
#include "LoginSequence.h"
#include "MgrJsonSubscribe.h"
#include "SessionTestSupport.h"
#include "SimServer.h"
#include "StatusRoute.h"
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
  void DoAlarm(const _GPSVehicleAlarm&) override { ++alarms; }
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

// One login at `build`: loads the whole fleet, opens the route the build
// asks for, sees a vehicle move and, on the JSON routes, an alarm arrive.
bool LoginAndWatch(int build) {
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
  if (route != ChooseStatusRoute(1, build)) return Fail("wrong status route");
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
  } else {
    UpdateStatusRouteDevices(idnos, count);
  }
  delete[] idnos;

  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(fleet.vehicles[0].devices[0].idno.c_str());
  if (vehicle == nullptr) return Fail("the first vehicle is not registered");
  const int32_t longitude = vehicle->GetGpsState()->Gps.nLongitude;
  const bool moved = PumpUntil([&] {
    sim.Tick(30);
    return vehicle->GetGpsState()->Gps.nLongitude != longitude;
  });
  if (!moved) return Fail("the vehicle did not move in the registry");

  if (route != STATUS_ROUTE_RUNNING) {
    sim.RaiseAlarm(fleet.vehicles[0].devices[0].idno, 11, 0);
    const bool alarmed = PumpUntil([&] {
      SendMessageW(view.window.hwnd(), WM_KICKIDLE, 0, 0);
      return main.alarms > 0;
    });
    if (!alarmed) return Fail("the alarm did not reach the main window");
  }
  CloseStatusRoute();
  WIROX_LogoutDirSvr();
  JOBHIVE_UninitialzieMainThreadJobHive();
  return true;
}

class SessionSimTest : public ::testing::TestWithParam<int> {};

TEST_P(SessionSimTest, LoginLoadsTheFleetAndKeepsItCurrent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit(LoginAndWatch(GetParam()) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Builds, SessionSimTest, ::testing::Values(8190906, 8200825, 8211102, 8211103, 8211221));

}  // namespace
