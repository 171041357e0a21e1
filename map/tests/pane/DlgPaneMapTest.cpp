// The map pane and its manager on the real map library, headless, on the
// manual clock: the map's start and load watchdog, the toolbar, vehicle icons
// following their status, clusters, selection both ways with the event pane
// and the device tree, places, the click menus and the manager's layout.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlarmMarkerManager.h"
#include "ConfigMapMarker.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "FactoryDevice.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "DlgPaneMap.h"
#include "DlgAlarmPic.h"
#include "DlgPaneMapManager.h"
#include "DlgResSearch.h"
#include "DlgSendCMD.h"
#include "DlgSendCtrlSet.h"
#include "DlgSendSMS.h"
#include "GPSAddreeParseManager.h"
#include "GpsConvert.h"
#include "GpsRecords.h"
#include "LayoutMgr.h"
#include "MapObjKind.h"
#include "MgrDevIcon.h"
#include "MonitoringInfoStore.h"
#include "MyMapInfo.h"
#include "RestartResume.h"
#include "SvrConfig.h"
#include "TrakonDlg.h"
#include "UnitText.h"
#include "UserMapConfig.h"
#include "UserPrivilegeManger.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "xVirtualAlarmData.h"
#include "VehicleBase.h"
#include "VekClientApp.h"
#include "XTPExcelTabCtrl.h"
#include "jobhive.h"
#include "qt/FleetFixture.h"
#include "qt/ConfigSetting.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qt/SimGeocoder.h"
#include "wirox.h"
#include "wirox_testhook.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

// Tests place vehicles and alarms as offsets of about 0.01 to 0.03 degrees from this point, which
// keeps them near the middle of the view that SetUp configures. A test that clicks an icon depends
// on that, because the click needs a point inside the map window.
constexpr double kCentreLng = 116.397;
constexpr double kCentreLat = 39.909;

// Fills each flag byte with the same value, so 1 switches on every client function and 0 switches
// every one off, and no test has to know which byte belongs to the map. The flags sit in a
// singleton and outlive the test; SetUp puts them back to 1.
void SetFuncFlags(uint8_t value) {
  tagClientFuncFlags flags;
  memset(flags.flags, value, sizeof(flags.flags));
  CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);
}

// Builds the raw configuration record by hand: three 32-bit integers from byte 4 on, longitude and
// latitude in millionths of a degree and then the zoom. The cast cuts off instead of rounding, so
// a value can come out one millionth low, far inside the 1e-4 the tests allow. Call it before
// StartMap, since the main map opens at the centre stored by then.
void SetUserMapCentre(double lng, double lat, int zoom) {
  uint8_t record[CUserMapConfig::kConfigSize] = {};
  const int32_t values[3] = {static_cast<int32_t>(lng * 1e6), static_cast<int32_t>(lat * 1e6), zoom};
  memcpy(record + 4, values, sizeof(values));
  CUserMapConfig::GetInstance()->SetConfig(1, record);
}

// Turns a count of seconds after 08:00:00 into a packed time, so a larger number is a later
// report: 10 gives 08:00:10 and 70 gives 08:01:10. There is no carry into the hour, which limits
// the argument to 0 to 3599. The map pane compares these times, so a report meant to count as new
// needs a larger number than the one before.
tagPackedTime PackedAt(int second) {
  tagPackedTime time{};
  time.SetYear(2026);
  time.SetMonth(5);
  time.SetDay(4);
  time.SetHour(8);
  time.SetMinute(second / 60);
  time.SetSecond(static_cast<unsigned>(second % 60));
  return time;
}

// A GPS state of the vehicle's device at a position, valid or not.
_GPSVehicleState StateAt(CVehicleBase* vehicle, double lng, double lat, int second, bool valid = true,
                         int online = 1) {
  _GPSVehicleState state{};
  // The state starts zeroed and the copy stops one byte short of the field, so the id ends in a
  // null even when it fills the field.
  strncpy(state.szDevIDNO, vehicle->GetMainDevice()->GetIdno(), sizeof(state.szDevIDNO) - 1);
  state.Gps.Time = PackedAt(second);
  state.Gps.nLongitude = static_cast<int32_t>(lng * 1e6);
  state.Gps.nLatitude = static_cast<int32_t>(lat * 1e6);
  // The lowest bit of the first status byte says whether the fix is valid. With it clear, the
  // vehicle still gets an icon key but no position on the map.
  state.Gps.nStatus[0] = valid ? 1 : 0;
  // This is the online bit carried by the report. The device object keeps its own online flag,
  // which Report sets separately.
  state.Gps.uLinkWord = online != 0 ? 1u : 0u;
  return state;
}

// Updates the vehicle and its device but tells no pane. An icon that is already on the map moves
// only after the test goes on to call UpdateVehicle on the map pane, or UpdateVehiRunning or
// PostUpdateVehicle on the event pane. For a vehicle not yet monitored, the report gives the icon
// its first position when it is added.
void Report(CVehicleBase* vehicle, double lng, double lat, int second, bool valid = true, int online = 1) {
  const _GPSVehicleState state = StateAt(vehicle, lng, lat, second, valid, online);
  vehicle->UpdateStatus(&state, 1);
  vehicle->GetMainDevice()->SetOnline(online);
}

// Compares the whole recorded line, name and arguments parted by spaces, so an expected text must
// list each argument. CountCalls and CallsText compare only the start of the line.
bool HasCall(const std::string& call) {
  for (const std::string& line : vuzhook::Calls()) {
    if (line == call) return true;
  }
  return false;
}

std::string CallsText(const std::string& prefix) {
  std::string text;
  for (const std::string& line : vuzhook::Calls()) {
    if (line.rfind(prefix, 0) == 0) text += line + "; ";
  }
  return text;
}

// Counts by prefix, so "MAP_UpdateVehicle" also counts MAP_UpdateVehicleEx and
// MAP_UpdateVehicleByList, and a prefix ending in key 1 would match key 12 as well. The count runs
// on until ClearCalls, which is why some tests expect 1 and later 2 without clearing in between.
int CountCalls(const std::string& prefix) {
  int count = 0;
  for (const std::string& line : vuzhook::Calls()) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

// An alarm record of a type at a valid position.
_GPSVehicleAlarm AlarmAt(int type, double lng, double lat) {
  _GPSVehicleAlarm alarm{};
  // Each alarm built here carries the same device id and guid, so tests tell alarms apart by type,
  // position and row. The icon key is looked up from the alarm record itself, in AlarmKey.
  strcpy(alarm.szDevIDNO, "MAP-PANE-ALARM");
  strcpy(alarm.szGuid, "alarm-guid-1");
  alarm.sAlarmType = static_cast<int16_t>(type);
  alarm.Gps.nStatus[0] = 1;
  alarm.Gps.nLongitude = static_cast<int32_t>(lng * 1e6);
  alarm.Gps.nLatitude = static_cast<int32_t>(lat * 1e6);
  alarm.AlarmTime = PackedAt(10);
  alarm.FileTime = PackedAt(10);
  return alarm;
}

// Waits on real time for a message posted to the window and takes it from the
// queue without letting anything else through.
bool TakePosted(HWND hwnd, UINT message, MSG* msg) {
  // The filter has the wanted message at both ends of its range, so other posted messages stay
  // queued for a later pump. The limit uses the steady clock because the fixture's manual clock
  // stands still while this loop runs; it turns a missing answer into false instead of an endless
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (PeekMessageW(msg, hwnd, message, message, PM_REMOVE) == FALSE) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The sim's geocoder, answering in English, open for the main map's type
// until closed or gone.
class EnglishGeocoder {
 public:
  explicit EnglishGeocoder(const char* name) : sim_(name) {}
  ~EnglishGeocoder() { Close(); }
  // The sim starts first, so when it fails the language and the map type override are still
  // untouched and the destructor has nothing to undo. Open and Close change global state, and
  // open_ records whether that change is in force.
  bool Open(std::string* error) {
    if (!sim_.Start(error)) return false;
    MAP_InitLangague(L"en_US");
    CGPSAddreeParseManager::GetInstance()->SetMapTypeOverride(1);
    CGPSAddreeParseManager::GetInstance()->OpenGeocoder();
    open_ = true;
    return true;
  }
  // May be called more than once: a test closes early when no further address may arrive, and the
  // destructor's call then does nothing. The geocoder is closed before the override and the
  // language go back. As the object is local to the test body, this also happens when an ASSERT
  // leaves the test early.
  void Close() {
    if (!open_) return;
    open_ = false;
    CGPSAddreeParseManager::GetInstance()->CloseGeocoder();
    CGPSAddreeParseManager::GetInstance()->SetMapTypeOverride(-1);
    MAP_InitLangague(L"zh_CN");
  }

 private:
  // Destroyed after the destructor body has run, so the sim is still there while Close shuts the
  // geocoder down.
  qt::SimGeocoder sim_;
  bool open_ = false;
};

// The main window without its panes: owner of the pop-ups the menus open.
class CPopupsOnlyMain : public CTrakonDlg {
 protected:
  // Calls the CDialog version directly, past the one of CTrakonDlg, and that is what leaves the
  // panes out.
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

// Types a password into the control password prompt from inside its modal
// loop and confirms it.
class ControlPasswordTyper {
 public:
  // The prompt runs its own message loop while the test is stuck inside SendMessage, so the typing
  // has to arrive as a message to a window of the same thread; this invisible window receives it.
  // Registering the class again for a later typer fails, which does no harm, as the window is then
  // created from the class already registered.
  ControlPasswordTyper() {
    WNDCLASSW cls = {};
    cls.lpfnWndProc = &ControlPasswordTyper::Proc;
    cls.lpszClassName = L"MapPaneControlPassword";
    RegisterClassW(&cls);
    hwnd_ = CreateWindowExW(0, cls.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ControlPasswordTyper() { DestroyWindow(hwnd_); }
  // The window keeps a pointer to this object, so a copy would leave two owners destroying one
  // window.
  ControlPasswordTyper(const ControlPasswordTyper&) = delete;
  ControlPasswordTyper& operator=(const ControlPasswordTyper&) = delete;
  // Armed for the next prompt of this thread.
  void TypeNext() { PostMessageW(hwnd_, kTypeMessage, 0, kAttempts); }
  int Typed() const { return typed_; }

 private:
  static constexpr UINT kTypeMessage = WM_APP + 0x3C7;
  // The message may be handled before the prompt is the active window. Each miss posts it again
  // with a count one lower, so from 20 down to 0 there are at most 21 looks. After that the typer
  // gives up quietly and Typed stays 0, which the test then reports.
  static constexpr int kAttempts = 20;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kTypeMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
    auto* self = reinterpret_cast<ControlPasswordTyper*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The permanent lookup gives null for a window without a C++ object, and the cast gives null
    // for any other class, so both cases fall through to the retry below.
    auto* prompt = dynamic_cast<CDlgSendCtrlSet*>(CWnd::FromHandlePermanent(GetActiveWindow()));
    if (prompt != nullptr) {
      prompt->SetDlgItemText(CDlgSendCtrlSet::IDC_PASSWORD, L"secret");
      // Posted, not sent, so this handler has returned before the dialog starts to close.
      prompt->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      ++self->typed_;
    } else if (lParam > 0) {
      PostMessageW(hwnd, kTypeMessage, 0, lParam - 1);
    }
    return 0;
  }

  HWND hwnd_;
  int typed_ = 0;
};

// Returns the full recorded lines in order. Comparing the result with a list of one line therefore
// checks the device, the command number and that nothing else was sent.
std::vector<std::string> ControlCommandsSent() {
  std::vector<std::string> sent;
  for (const std::string& call : wiroxhook::Calls()) {
    if (call.rfind("WIROX_MCSendCtrl", 0) == 0) sent.push_back(call);
  }
  return sent;
}

// A second device of type 1 on the vehicle, with these module bits.
CDevBase* AddSecondDevice(CVehicleBase* vehicle, const char* idno, int module) {
  _GPSDeviceInfo info = {};
  // A fresh id keeps this device apart from the vehicle's main device in the device manager, where
  // devices are looked up.
  info.nID = qt::NextFleetId();
  strncpy(info.szVehiIDNO, vehicle->GetIdno(), sizeof(info.szVehiIDNO) - 1);
  strncpy(info.szDevIDNO, idno, sizeof(info.szDevIDNO) - 1);
  info.nDevType = 1;
  info.nOnline = 1;
  info.nModule = module;
  CDevBase* device = CFactoryDevice::Create(1);
  device->SetDevInfo(info);
  // The device goes into both places: the vehicle's own list, where coming after the main device
  // makes it the second one, and the device manager.
  vehicle->AddDevice(device);
  CVMgrDevice::GetInstance()->AddDevice(device);
  return device;
}

// Each test gets a new manager with a main map pane that has not been started. The usual order is
// StartMap, then MakeEventPane, then vehicles or alarms. Time moves only through Advance. SetUp
// sets flags, layout, centre and map type afresh, so a test may leave those changed; what SetUp
// does not set, such as the privilege check, the test has to put back itself.
class DlgPaneMapTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    // The event pane counts its monitored vehicles on the worker pool.
    JOBHIVE_InitialzieWorkThreadJobHive(1);
    // The hook answers with an error text, and an empty one means the basemap is ready. Without
    // it, later failures would look like faults of the pane.
    ASSERT_EQ(vuzhook::WaitForBasemap(), "");
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    SetFuncFlags(1);
    CLayoutMgr::GetInstance()->SetLayout(1, 0);
    SetUserMapCentre(kCentreLng, kCentreLat, 13);
    CConfigSelvoINI::GetInstance()->SetMapType(1);
    // Cleared just before the manager is created, so no forced result of an earlier test is in
    // force and the call log begins with the calls this manager and its pane make.
    vuzhook::ClearResults();
    vuzhook::ClearCalls();
    manager_ = std::make_unique<CDlgPaneMapManager>(&main_);
    ASSERT_TRUE(manager_->Create(CDlgPaneMapManager::IDD, &main_));
    // The width of 1000 is part of the expectations: the panel test computes the map's right edge
    // from it.
    manager_->MoveWindow(0, 0, 1000, 700);
    manager_->ShowWindow(SW_SHOW);
    pane_ = manager_->GetPaneMap();
    ASSERT_NE(pane_, nullptr);
  }
  void TearDown() override {
    // Counts still on their way reach the event pane before it goes.
    JOBHIVE_UninitialzieWorkThreadJobHive(-1);
    // The pump delivers what the workers posted while the event pane's window still exists to take
    // it.
    qt::PumpUntilIdle();
    // The event pane goes before the manager because its destruction takes its alarm icons off the
    // main map, which the manager owns. A test may have destroyed it already or never made it, so
    // both the pointer and the window handle are checked.
    if (events_ && events_->GetSafeHwnd()) events_->DestroyWindow();
    events_.reset();
    if (manager_->GetSafeHwnd()) manager_->DestroyWindow();
    manager_.reset();
    qt::PumpUntilIdle();
    vuzhook::ClearResults();
    qt::MainWindowFixture::TearDown();
  }
  // Moves the manual clock and then handles what has become due. Chained delays get one call each,
  // as in StartMap with 3000 twice, so that a timer armed while one step is handled has a step of
  // its own to run out in.
  void Advance(uint64_t ms) {
    clock_->Advance(ms);
    qt::PumpUntilIdle();
  }
  // Start, creation after 3 s and the load check 3 s later.
  void StartMap() {
    pane_->StartInitMap();
    Advance(3000);
    // A fatal failure in a helper leaves only the helper. The test body goes on after it, with a
    // null map handle.
    ASSERT_NE(pane_->GetMapHandle(), nullptr);
    Advance(3000);
  }
  void MakeEventPane() {
    events_ = std::make_unique<CDlgPaneEvent>(&main_);
    ASSERT_TRUE(events_->Create(CDlgPaneEvent::IDD, &main_));
  }
  CVehicleBase* AddVehicle(const char* name, int online = 1) {
    qt::FleetVehicle wanted;
    wanted.online = online;
    return qt::AddFleetVehicle(name, wanted);
  }
  // Two monitored vehicles, each side of the centre, with their first report.
  std::pair<CVehicleBase*, CVehicleBase*> TwoRunningVehicles(const char* busName, const char* vanName, int second) {
    CVehicleBase* bus = AddVehicle(busName);
    CVehicleBase* van = AddVehicle(vanName);
    // The reports come before the vehicles are monitored, so both icons have a position from the
    // start. The bus lies to the north-east and the van to the south-west. Later reports in the
    // same test need a larger second than the one passed here. MakeEventPane must have been called
    // first.
    Report(bus, kCentreLng + 0.01, kCentreLat + 0.01, second);
    Report(van, kCentreLng - 0.01, kCentreLat - 0.01, second);
    events_->AddVehiRunning(bus, 1, 1);
    events_->AddVehiRunning(van, 1, 1);
    return {bus, van};
  }
  // Takes client coordinates of the map window and sends button down and up at the same point,
  // which makes it a click and not a drag. The pump afterwards lets the panes handle what the
  // click posted before the test looks at the result.
  void ClickMap(POINT at) {
    const HWND window = vuzhook::MapWindow(pane_->GetMapHandle());
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    qt::PumpUntilIdle();
  }
  // The hook's result is dropped here and the point starts at -1, -1. A test that expects an icon
  // to have no position asks VehiclePoint itself. The answer holds only until the map is moved or
  // zoomed.
  POINT IconAt(int key) {
    POINT at{-1, -1};
    vuzhook::VehiclePoint(pane_->GetMapHandle(), key, &at);
    return at;
  }
  // Takes the coordinates as the map's own. For a WGS-84 position on a map of another datum, the
  // datum test uses GroundPoint instead.
  POINT PointOf(double lng, double lat) {
    POINT at{-1, -1};
    vuzhook::ClientPoint(pane_->GetMapHandle(), lng, lat, &at);
    return at;
  }
  // The icon key of the event pane's newest alarm.
  int AlarmKey() {
    // The marker manager files an alarm under the address of its record, and row 0 is the newest
    // alarm. The result is 0 when that alarm has no icon.
    return CAlarmMarkerManager::GetInstance()->FindAlarmKey(reinterpret_cast<intptr_t>(events_->GetAlarm(0)));
  }
  // Works for vehicles monitored in the event pane and gives 0 for others. A test that inserts an
  // icon straight into the map pane takes the key from InsertVehicle instead.
  int KeyOf(CVehicleBase* vehicle) {
    auto* info = static_cast<MonitoringInfo*>(vehicle->GetMonitorEntry());
    return info != nullptr ? info->nMapKey : 0;
  }

  std::unique_ptr<CDlgPaneMapManager> manager_;
  std::unique_ptr<CDlgPaneEvent> events_;
  // Borrowed from the manager. A test that builds a new manager has to fetch this pointer again.
  CDlgPaneMap* pane_ = nullptr;
};

TEST_F(DlgPaneMapTest, TheMainMapStartsAtTheUsersCentreAndZoomAndLoads) {
  // Replaces the centre set by SetUp, so a map that opened at the default could not pass.
  SetUserMapCentre(113.264, 23.129, 11);
  StartMap();
  double lng = 0, lat = 0;
  ASSERT_TRUE(vuzhook::Centre(pane_->GetMapHandle(), &lng, &lat));
  EXPECT_NEAR(lng, 113.264, 1e-4);
  EXPECT_NEAR(lat, 23.129, 1e-4);
  EXPECT_EQ(vuzhook::Zoom(pane_->GetMapHandle()), 11);
  EXPECT_TRUE(HasCall("MAP_InitMap 1 11 1 0 1")) << "main pane, tool right 6142: " << CallsText("MAP_InitMap");
  EXPECT_TRUE(HasCall("MAP_SetClusterEnable 0")) << "the manager asks for clusters";
  EXPECT_TRUE(HasCall("MAP_ShowToolbar 7 1")) << "the toolbar is set once the map has loaded";
}

TEST_F(DlgPaneMapTest, NoMapWithoutTheMapRightOrBeforeTheUsersConfiguration) {
  struct Case {
    const char* what;
    uint8_t flags;
    const char* rights;
  } cases[] = {{"map function off", 0, ""}, {"right 613 missing", 1, "611"}};
  // The layout manager asks this function about each right, and here it is answered from the
  // rights set in the loop. It stays in the singleton, so it is taken out again at the end of the
  // test. The 6 seconds per case cover both the creation delay and the load check, so a null
  // handle means that no map was made, not that it was too early.
  CLayoutMgr::GetInstance()->SetPrivilegeCheck(
      [](int right) { return CUserPrivilegeManger::GetInstance()->HasPrivilege(right); });
  for (const Case& c : cases) {
    SetFuncFlags(c.flags);
    CUserPrivilegeManger::GetInstance()->SetPrivilege(1, c.rights);
    pane_->StartInitMap();
    Advance(6000);
    EXPECT_EQ(pane_->GetMapHandle(), nullptr) << c.what;
  }
  CLayoutMgr::GetInstance()->SetPrivilegeCheck(nullptr);
}

// Three reloads after load time-outs, then the map is left as it is and
// the check goes on every minute.
TEST_F(DlgPaneMapTest, TheWatchdogReloadsAHangingMapThreeTimes) {
  // A result of 1 stands for a map that is still loading. It is forced before the start, so the
  // map is created but never reports itself loaded.
  vuzhook::SetResult("MAP_IsLoadComplete", 1);
  pane_->StartInitMap();
  Advance(3000);
  // One round is the 60 s time-out followed by the 3 s creation delay. Rounds 1 to 3 each free the
  // map and create it again once. Round 4 still raises the count to 4 but neither frees nor
  // creates anything.
  for (int timeout = 1; timeout <= 4; ++timeout) {
    vuzhook::ClearCalls();
    Advance(60000);
    Advance(3000);
    EXPECT_EQ(pane_->GetTimeoutCount(), timeout);
    EXPECT_EQ(CountCalls("MAP_InitMap"), timeout <= 3 ? 1 : 0) << "time-out " << timeout;
    EXPECT_EQ(CountCalls("MAP_FreeMap"), timeout <= 3 ? 1 : 0) << "time-out " << timeout;
  }
  // The map now answers for itself again, and one more check period must not bring a late reload.
  vuzhook::ClearResults();
  vuzhook::ClearCalls();
  Advance(60000);
  EXPECT_EQ(CountCalls("MAP_InitMap"), 0);
}

TEST_F(DlgPaneMapTest, ALoadedMapKeepsItsWatchdogWithoutReloading) {
  StartMap();
  vuzhook::ClearCalls();
  // Three minutes are as long as three time-outs in the test above, so a watchdog that took the
  // loaded map for a hanging one would have reloaded it by now.
  Advance(180000);
  EXPECT_EQ(CountCalls("MAP_InitMap"), 0);
  EXPECT_EQ(pane_->GetTimeoutCount(), 0);
}

TEST_F(DlgPaneMapTest, ATrackPaneWaitsForTheMainMap) {
  // Created directly on the main window and not through the manager, so it is not the main map and
  // has to wait for that one.
  CDlgPaneMap track(&main_);
  ASSERT_TRUE(track.Create(CDlgPaneMap::IDD, &main_));
  track.MoveWindow(0, 0, 400, 300);
  vuzhook::SetResult("MAP_IsLoadComplete", 1);
  // With the forced result in place, StartMap gets a map handle but the map does not count as
  // loaded. That is the state the track pane must wait out.
  StartMap();
  track.StartInitMap();
  Advance(9000);
  EXPECT_EQ(track.GetMapHandle(), nullptr) << "the main map still loads";
  vuzhook::ClearResults();
  // One more 3 s step is enough once the main map has loaded, so the waiting pane looks again at
  // least that often.
  Advance(3000);
  EXPECT_NE(track.GetMapHandle(), nullptr);
  track.DestroyWindow();
}

TEST_F(DlgPaneMapTest, TheToolbarFollowsLayoutUserFlagAndRights) {
  struct Case {
    const char* what;
    int layout;
    int userFlag;
    const char* rights;
    // The two lists name the buttons that are checked, not the whole toolbar; a button in neither
    // list is left open. The cases change layout, user flag and rights in turn, so each condition
    // can be seen at work.
    std::vector<int> shown, hidden;
  } cases[] = {
      {"layout 2", 2, 1, "613,611,6142", {7}, {1, 2, 3, 4, 5, 8, 9, 10, 11, 17}},
      {"user flag clear", 1, 0, "613,611,6142", {4, 5, 7, 8}, {1, 2, 3, 9, 10, 6}},
      {"edit right, no tool right", 1, 1, "613,611", {4, 5, 8, 11, 17}, {1, 2, 3, 9, 10}},
      {"edit and tool rights", 1, 1, "613,611,6142", {1, 2, 3, 8, 9, 10, 17}, {6, 18, 21, 22}},
  };
  for (const Case& c : cases) {
    CLayoutMgr::GetInstance()->SetLayout(c.layout, 0);
    const int flags[4] = {c.userFlag, 0, 0, 0};
    CSvrConfig::GetInstance()->SetFlags(flags);
    CUserPrivilegeManger::GetInstance()->SetPrivilege(1, c.rights);
    manager_->MoveWindow(0, 0, 1000 + c.layout, 700);  // a new layout is seen by the size handler
    StartMap();
    vuzhook::RenderFrame(pane_->GetMapHandle());
    POINT at;
    for (int button : c.shown) EXPECT_TRUE(vuzhook::ToolButtonPoint(pane_->GetMapHandle(), button, &at)) << c.what << " " << button;
    for (int button : c.hidden) EXPECT_FALSE(vuzhook::ToolButtonPoint(pane_->GetMapHandle(), button, &at)) << c.what << " " << button;
  }
  // The server flags are global and SetUp does not reset them, so they are cleared here for the
  // tests that follow.
  const int none[4] = {};
  CSvrConfig::GetInstance()->SetFlags(none);
}

TEST_F(DlgPaneMapTest, MonitoredVehiclesAreIconsAtTheirPositionsAndFollowTheirStatus) {
  StartMap();
  MakeEventPane();
  CVehicleBase* bus = AddVehicle("Bus 1");
  CVehicleBase* van = AddVehicle("Van 1");
  CVehicleBase* lost = AddVehicle("Van 2");
  Report(bus, kCentreLng + 0.01, kCentreLat + 0.01, 10);
  Report(van, kCentreLng - 0.02, kCentreLat, 10);
  // Reported without a valid fix: the vehicle is monitored and has a key, but the map has no point
  // for it.
  Report(lost, kCentreLng, kCentreLat - 0.02, 10, false);
  CDlgPaneEvent::VehicleMap fleet{{"bus", bus}, {"van", van}, {"lost", lost}};
  ASSERT_EQ(events_->AddDevList(fleet), 1);
  RunTasks();
  struct Case {
    CVehicleBase* vehicle;
    double lng, lat;
  } placed[] = {{bus, kCentreLng + 0.01, kCentreLat + 0.01}, {van, kCentreLng - 0.02, kCentreLat}};
  for (const Case& c : placed) {
    const POINT icon = IconAt(KeyOf(c.vehicle));
    const POINT want = PointOf(c.lng, c.lat);
    // One pixel of tolerance covers the rounding of the position to millionths of a degree and to
    // whole pixels.
    EXPECT_NEAR(icon.x, want.x, 1) << CStringA(c.vehicle->GetName()).GetString();
    EXPECT_NEAR(icon.y, want.y, 1) << CStringA(c.vehicle->GetName()).GetString();
  }
  POINT nowhere;
  EXPECT_FALSE(vuzhook::VehiclePoint(pane_->GetMapHandle(), KeyOf(lost), &nowhere)) << "no valid fix, no position";

  // A push moves the icon at the next redraw; the same fix again changes nothing.
  Report(bus, kCentreLng + 0.03, kCentreLat - 0.01, 11);
  CDlgPaneEvent::PostUpdateVehicle(bus);
  RunTasks();
  vuzhook::RenderFrame(pane_->GetMapHandle());
  const POINT moved = IconAt(KeyOf(bus));
  const POINT want = PointOf(kCentreLng + 0.03, kCentreLat - 0.01);
  EXPECT_NEAR(moved.x, want.x, 1);
  EXPECT_NEAR(moved.y, want.y, 1);
  vuzhook::ClearCalls();
  // The third argument says whether status text is wanted. With 1 the pane skips a state whose GPS
  // time and online state it has already shown. With 0, as in the next call, it passes each state
  // on.
  pane_->UpdateVehicle(KeyOf(bus), bus, 1, L"");
  EXPECT_EQ(CountCalls("MAP_UpdateVehicleEx"), 0) << "same GPS time with status text";
  pane_->UpdateVehicle(KeyOf(bus), bus, 0, L"");
  EXPECT_EQ(CountCalls("MAP_UpdateVehicleEx"), 1) << "without status text every state is applied";
  // Going offline brings no newer fix, yet an open tip must stop saying online.
  bus->GetMainDevice()->SetOnline(0);
  vuzhook::ClearCalls();
  pane_->UpdateVehicle(KeyOf(bus), bus, 1, L"");
  EXPECT_EQ(CountCalls("MAP_UpdateVehicleEx"), 1) << "the same GPS time, now offline";
  // The log was not cleared in between, so a count still at 1 shows that this second update sent
  // nothing.
  pane_->UpdateVehicle(KeyOf(bus), bus, 1, L"");
  EXPECT_EQ(CountCalls("MAP_UpdateVehicleEx"), 1) << "offline again changes nothing";
}

// A device's WGS-84 report, corrected as the status paths correct it, is drawn
// on its own spot of the ground and named by the address of that spot, whatever
// datum the map type works in. The spot lies a few hundred metres inland of the
// Pearl River estuary: read in the wrong datum it would be in the water.
TEST_F(DlgPaneMapTest, AReportedPositionIsDrawnAndNamedAtItsSpotOfTheGround) {
  const double lng = 113.768, lat = 22.728;
  // Set before the conversion below, because the test is about reports that have been corrected.
  CConfigSelvoINI::GetInstance()->SetGpsFix(1);
  SetUserMapCentre(lng, lat, 15);
  StartMap();
  MakeEventPane();
  EnglishGeocoder geocoder("datum");
  std::string error;
  ASSERT_TRUE(geocoder.Open(&error)) << error;
  const struct {
    int mapType;
    const char* name;
  } maps[] = {{0, "web map, GCJ-02"}, {1, "local map, WGS-84"}, {3, "custom map, BD-09"}};
  for (const auto& map : maps) {
    CConfigSelvoINI::GetInstance()->SetMapType(map.mapType);
    // Creates the map for the new type at once, without going through StartInitMap and its timers.
    ASSERT_EQ(pane_->InitMap(), 1) << map.name;
    CVehicleBase* car = AddVehicle(map.name);
    // Report is not used here, because the state has to be converted between building it and
    // handing it to the vehicle. After the conversion it holds the position in the map type's
    // datum, and the address is later asked for with those converted values.
    _GPSVehicleState state = StateAt(car, lng, lat, 10);
    CGpsConvert::ConvertDevStatusGps(car->GetMainDevice()->GetIdno(), &state);
    car->UpdateStatus(&state, 1);
    car->GetMainDevice()->SetOnline(1);
    CDlgPaneEvent::VehicleMap fleet{{map.name, car}};
    ASSERT_EQ(events_->AddDevList(fleet), 1) << map.name;
    RunTasks();
    vuzhook::RenderFrame(pane_->GetMapHandle());
    POINT ground{}, icon = IconAt(KeyOf(car));
    // Asks with the unconverted WGS-84 position. If the report had been converted twice or not at
    // all, the icon would stand away from this point on a map of another datum.
    ASSERT_TRUE(vuzhook::GroundPoint(pane_->GetMapHandle(), lng, lat, &ground));
    EXPECT_NEAR(icon.x, ground.x, 1) << map.name;
    EXPECT_NEAR(icon.y, ground.y, 1) << map.name;
    CString address;
    EXPECT_EQ(CGPSAddreeParseManager::GetInstance()->GetAddress(state.Gps.nLongitude, state.Gps.nLatitude, address), 1)
        << map.name;
    EXPECT_EQ(address, L"14.1 km from Humen, Guangdong, China") << map.name << ": " << CStringA(address).GetString();
  }
}

TEST_F(DlgPaneMapTest, TheIconImageFollowsOnlineState) {
  StartMap();
  MakeEventPane();
  CVehicleBase* bus = AddVehicle("Bus 2");
  Report(bus, kCentreLng, kCentreLat, 20);
  ASSERT_EQ(events_->AddVehiRunning(bus, 1, 1), 1);
  const int onlineImage = CMgrDevIcon::GetVehicleListImage(bus);
  // The time moves on from 20 to 21, so this is a newer report as well as an offline one.
  Report(bus, kCentreLng, kCentreLat, 21, true, 0);
  vuzhook::ClearCalls();
  events_->UpdateVehiRunning(bus->GetId());
  const int offlineImage = CMgrDevIcon::GetVehicleListImage(bus);
  EXPECT_NE(onlineImage, offlineImage);
  EXPECT_EQ(CountCalls("MAP_UpdateVehicleEx " + std::to_string(KeyOf(bus))), 1);
  bool greyed = false;
  for (const std::string& call : vuzhook::Calls()) {
    // The image number is the last argument of the recorded call. The leading space keeps image 7
    // from matching 17, and the length check keeps the subtraction below from running under zero.
    const std::string image = " " + std::to_string(offlineImage);
    greyed |= call.rfind("MAP_UpdateVehicleEx " + std::to_string(KeyOf(bus)), 0) == 0 &&
              call.size() > image.size() && call.compare(call.size() - image.size(), image.size(), image) == 0;
  }
  EXPECT_TRUE(greyed) << "the offline image reaches the map";
}

TEST_F(DlgPaneMapTest, ClustersSplitWhenZoomingInAndMergeWhenZoomingOut) {
  StartMap();
  MakeEventPane();
  CDlgPaneEvent::VehicleMap fleet;
  for (int n = 0; n < 40; ++n) {
    CVehicleBase* vehicle = AddVehicle(("Cluster " + std::to_string(n)).c_str());
    // Lays out 8 columns by 5 rows, 0.002 degrees apart. Number 13, for example, stands in column
    // 5 and row 1, at 0.010 east and 0.002 north of the centre.
    Report(vehicle, kCentreLng + (n % 8) * 0.002, kCentreLat + (n / 8) * 0.002, 30);
    fleet["c" + std::to_string(n)] = vehicle;
  }
  ASSERT_EQ(events_->AddDevList(fleet), 1);
  HMAP map = pane_->GetMapHandle();
  struct Case {
    int zoom;
    int minClusters, maxClusters;
  } cases[] = {{8, 1, 1}, {13, 1, 10}, {18, 0, 0}};
  int last = -1;
  // The map starts at 13, so the cases first zoom out to 8 and then in to 13 and 18. Both
  // directions are exercised, and the cluster count must go from exactly one to none.
  for (const Case& c : cases) {
    while (vuzhook::Zoom(map) < c.zoom) ::SendMessageW(vuzhook::MapWindow(map), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    while (vuzhook::Zoom(map) > c.zoom) ::SendMessageW(vuzhook::MapWindow(map), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    Advance(10000);  // the pane's cluster refresh
    vuzhook::RenderFrame(map);
    const int clusters = vuzhook::ClusterCount(map);
    EXPECT_GE(clusters, c.minClusters) << "zoom " << c.zoom;
    EXPECT_LE(clusters, c.maxClusters) << "zoom " << c.zoom;
    last = clusters;
  }
  EXPECT_EQ(last, 0) << "close up every vehicle stands alone";
}

TEST_F(DlgPaneMapTest, SelectionFollowsTheEventPaneAndTheMapClick) {
  StartMap();
  MakeEventPane();
  const auto vehicles = TwoRunningVehicles("Bus 3", "Van 3", 40);
  CVehicleBase* const bus = vehicles.first;
  CVehicleBase* const van = vehicles.second;
  HMAP map = pane_->GetMapHandle();

  // The tree (through the event pane) selects: the map centres on the icon.
  events_->SelectVehicle(van->GetId());
  // The van stands 0.01 degrees from the starting centre on both axes, a hundred times the
  // tolerance, so a map that selected the icon without moving would fail below.
  EXPECT_EQ(vuzhook::SelectedVehicle(map), KeyOf(van));
  double lng = 0, lat = 0;
  vuzhook::Centre(map, &lng, &lat);
  EXPECT_NEAR(lng, kCentreLng - 0.01, 1e-4);
  EXPECT_NEAR(lat, kCentreLat - 0.01, 1e-4);

  // A click on an icon on the map selects that vehicle in the event pane.
  vuzhook::RenderFrame(map);
  // The icon's point is asked for now because selecting the van has moved the map under the bus.
  ClickMap(IconAt(KeyOf(bus)));
  EXPECT_EQ(events_->GetSelectedVehicleId(), bus->GetId());
}

// A vehicle's balloon shows the status of its latest report, however many
// reports came while another vehicle was the selected one; whether the map
// click or the event pane selects it.
TEST_F(DlgPaneMapTest, TheSelectedVehiclesBalloonShowsItsLatestReport) {
  StartMap();
  MakeEventPane();
  const auto vehicles = TwoRunningVehicles("Bus 4", "Van 4", 10);
  CVehicleBase* const bus = vehicles.first;
  CVehicleBase* const van = vehicles.second;
  RunTasks();
  HMAP map = pane_->GetMapHandle();
  // Stores the report in the vehicle first and then passes it to the map pane, where the extra
  // text ends up at the end of the status. The times used here start at 11, because the vehicles
  // were first reported at 10 and an equal time would be skipped.
  const auto report = [&](CVehicleBase* vehicle, int second, const wchar_t* extra, int withStatusText = 1) {
    Report(vehicle, vehicle == bus ? kCentreLng + 0.01 : kCentreLng - 0.01, kCentreLat, second);
    pane_->UpdateVehicle(KeyOf(vehicle), vehicle, withStatusText, extra);
  };
  const auto shows = [&](CVehicleBase* vehicle, const std::wstring& text) {
    const std::wstring status = vuzhook::VehicleStatus(map, KeyOf(vehicle));
    // Compares only the end of the status, so the test does not depend on the rest of its wording.
    // The size check comes first because the subtraction would wrap round for a shorter text.
    return status.size() >= text.size() && status.compare(status.size() - text.size(), text.size(), text) == 0;
  };
  // Both vehicles report in turn, and only the last report of each carries a text ending in 13. A
  // balloon that kept an earlier report would show the old text.
  for (int second = 11; second <= 13; ++second) {
    report(bus, second, second == 13 ? L"bus 13" : L"bus old");
    report(van, second, second == 13 ? L"van 13" : L"van old");
  }

  vuzhook::RenderFrame(map);
  ClickMap(IconAt(KeyOf(bus)));
  ASSERT_EQ(vuzhook::SelectedVehicle(map), KeyOf(bus));
  EXPECT_TRUE(shows(bus, L"bus 13"));
  EXPECT_NE(vuzhook::VehicleSpeedAndTime(map, KeyOf(bus)).find(L":13"), std::wstring::npos)
      << "its speed and time come with it";
  report(bus, 14, L"bus 14");
  EXPECT_TRUE(shows(bus, L"bus 14")) << "the selected vehicle's reports keep its balloon current";

  RECT area{};
  ::GetClientRect(vuzhook::MapWindow(map), &area);
  // A click on empty map, in the lower right quarter, clears the map's selection. The assertion
  // after it makes sure that no icon was hit.
  ClickMap({area.right * 3 / 4, area.bottom * 3 / 4});
  ASSERT_EQ(vuzhook::SelectedVehicle(map), 0);
  report(bus, 15, L"bus 15");
  EXPECT_TRUE(vuzhook::VehicleStatus(map, KeyOf(bus)).empty()) << "no balloon shown, no status built";
  EXPECT_EQ(events_->GetSelectedVehicleId(), bus->GetId()) << "the monitored list keeps its selection";

  events_->SelectVehicle(van->GetId());
  ASSERT_EQ(vuzhook::SelectedVehicle(map), KeyOf(van));
  EXPECT_TRUE(shows(van, L"van 13"));
  EXPECT_NE(vuzhook::VehicleSpeedAndTime(map, KeyOf(van)).find(L":13"), std::wstring::npos);
  report(van, 16, L"", 0);
  EXPECT_TRUE(vuzhook::VehicleStatus(map, KeyOf(van)).empty()) << "an update without status text clears it";
}

TEST_F(DlgPaneMapTest, IconKeysAreNeverReusedAcrossPanes) {
  StartMap();
  CDlgPaneMap track(&main_);
  ASSERT_TRUE(track.Create(CDlgPaneMap::IDD, &main_));
  CVehicleBase* bus = AddVehicle("Bus 4");
  int first = 0, second = 0, third = 0;
  // The key is written through the pointer. Both panes draw from one counter, so if the first key
  // is 5 the track pane gets 6, and the main pane gets 7 afterwards although 5 has been deleted.
  pane_->InsertVehicle(&first, bus, 0);
  track.InsertVehicle(&second, bus, 0);
  pane_->DeleteVehicle(first);
  pane_->InsertVehicle(&third, bus, 0);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, second + 1);
  EXPECT_EQ(pane_->FindEntry(first), nullptr);
  track.DestroyWindow();
}

TEST_F(DlgPaneMapTest, ToolbarToolsReachThePaneAndTheManager) {
  StartMap();
  HMAP map = pane_->GetMapHandle();
  vuzhook::RenderFrame(map);
  const int zoom = vuzhook::Zoom(map);
  POINT at;
  ASSERT_TRUE(vuzhook::ToolButtonPoint(map, 13, &at));
  ::SendMessageW(vuzhook::MapWindow(map), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::SendMessageW(vuzhook::MapWindow(map), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(vuzhook::Zoom(map), zoom + 1) << "zoom in";

  // A search area drawn with tool 4 reaches the manager with the drawn points.
  pane_->OnMapMarkerEvent(MAP_OBJ_SEARCH_AREA, L"116.1,116.2,116.3", L"39.1,39.2,39.3", L"00FF00");
  // The two lists are paired by position, so the first point is 116.1, 39.1 and there are three in
  // all.
  EXPECT_EQ(pane_->GetDrawnArea().Points.size(), 3u);
  EXPECT_EQ(pane_->GetDrawnArea().Info.nAreaType, MAP_OBJ_SEARCH_AREA);
  EXPECT_STREQ(pane_->GetDrawnArea().Info.szColor, "00FF00");
  pane_->OnMapMarkerEvent(MAP_OBJ_SEARCH_AREA, L"116.1,116.2", L"39.1", L"00FF00");
  EXPECT_TRUE(pane_->GetDrawnArea().Points.empty()) << "lists of different lengths give no points";

  // Choosing the map type in force changes nothing.
  vuzhook::ClearCalls();
  // SetUp stored type 1, so this asks for the type already in force. No closer is armed, because
  // no question may appear.
  pane_->SwitchMapType(1);
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetMapType(), 1);
}

// A new map type restarts the client: the view the map reported with the
// switch goes to the next run, moved into the new type's coordinates, and its
// main map opens there; the selected vehicle goes along with the ticked ones.
TEST_F(DlgPaneMapTest, AMapTypeSwitchHandsTheViewAndSelectionToTheRestartedMap) {
  StartMap();
  MakeEventPane();
  CDlgPaneDev devices(&main_);
  ASSERT_TRUE(devices.Create(CDlgPaneDev::IDD, &main_));
  CVehicleBase* bus = AddVehicle("Restart bus");
  devices.LoadDevInfo();
  devices.SelectVehicleById(bus->GetId(), false);
  // The closer must be armed before the event, since the call below does not return until the
  // question has been answered.
  qt::ModalCloser closer;
  closer.CloseNext(IDOK);
  // The first text is the new map type, the second the centre as longitude and latitude, the third
  // the zoom.
  pane_->OnMapMarkerEvent(8, L"0", L"116.500000,40.000000", L"15");
  ASSERT_EQ(closer.Closed(), 1) << "the question is asked";
  ASSERT_EQ(CConfigSelvoINI::GetInstance()->GetMapType(), 0);
  // Takes back the request to restart, because the test itself goes on and plays the next run with
  // a new manager.
  CVekClientApp::GetInstance()->SetRestart(0);
  devices.DestroyWindow();
  EXPECT_EQ(CRestartResume::TakeSelectedVehicle(), bus->GetId());
  double lng = 0, lat = 0;
  // The expected centre is the reported one moved from the WGS-84 of type 1 to the GCJ-02 of type
  // 0. That shift is far larger than the 1e-5 allowed below, so a centre handed over unconverted
  // would fail.
  ASSERT_EQ(CGpsConvert::ConvertPoint(0, 116.5, 40.0, 1, &lng, &lat), 0);

  manager_->DestroyWindow();
  manager_ = std::make_unique<CDlgPaneMapManager>(&main_);
  ASSERT_TRUE(manager_->Create(CDlgPaneMapManager::IDD, &main_));
  manager_->MoveWindow(0, 0, 1000, 700);
  // The earlier pointer went with the old manager, and StartMap and the checks below work on this
  // one.
  pane_ = manager_->GetPaneMap();
  StartMap();
  EXPECT_EQ(vuzhook::Zoom(pane_->GetMapHandle()), 15);
  double centreLng = 0, centreLat = 0;
  ASSERT_TRUE(vuzhook::Centre(pane_->GetMapHandle(), &centreLng, &centreLat));
  EXPECT_NEAR(centreLng, lng, 1e-5);
  EXPECT_NEAR(centreLat, lat, 1e-5);
  // Takes what is left of the handed-over state, so that a later test does not start from it.
  CRestartResume::TakeLogin();
  CRestartResume::TakeTickedVehicles();
  CConfigSelvoINI::GetInstance()->SetMapType(1);
}

TEST_F(DlgPaneMapTest, ThePanelSitsBesideOrInsteadOfTheMapAndButtonSixFollows) {
  StartMap();
  CWnd panel;
  ASSERT_TRUE(panel.CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 10, 10), manager_.get(), 1));
  struct Case {
    int layout;
    UINT message;
    bool panel;
    bool mapShown;
  } cases[] = {
      {1, WM_MAP_TOGGLE_RESOURCES, true, true},
      {1, CDlgPaneMapManager::WM_MAP_HIDE_RESOURCES, false, true},
      {2, WM_MAP_TOGGLE_RESOURCES, true, false},
      {2, WM_MAP_TOGGLE_RESOURCES, false, true},
      {3, WM_MAP_ALARM_RESOURCES, true, true},
      {3, WM_MAP_ALARM_RESOURCES, true, true},
  };
  // The cases form one sequence, each starting from what the last one left. In layout 1 the panel
  // opens beside the map and is hidden again. In layout 2 the toggle puts it in place of the map
  // and then back. In layout 3 the alarm message opens it and, sent again, leaves it open.
  for (const Case& c : cases) {
    CLayoutMgr::GetInstance()->SetLayout(c.layout, 0);
    vuzhook::ClearCalls();
    manager_->SendMessage(c.message);
    EXPECT_EQ(manager_->IsPanelShown() != 0, c.panel) << c.layout << " " << c.message;
    EXPECT_EQ(pane_->IsWindowVisible() != FALSE, c.mapShown) << c.layout << " " << c.message;
    // The alarm message may find the panel open already and then need not touch the toolbar, so
    // its button is checked only if a change was sent. Button 6 goes off while the panel is shown
    // and on while it is hidden.
    if (c.message != WM_MAP_ALARM_RESOURCES || CountCalls("MAP_ChangeToolbar") > 0) {
      EXPECT_TRUE(HasCall(c.panel ? "MAP_ChangeToolbar 6 0" : "MAP_ChangeToolbar 6 1")) << c.layout;
    }
  }
  // Layout 1 with a width of 1000: the map takes 0 to 717.
  CLayoutMgr::GetInstance()->SetLayout(1, 0);
  manager_->SendMessage(WM_MAP_TOGGLE_RESOURCES);
  // The panel may still be open from the last case, in which case the toggle above has closed it;
  // a second toggle then opens it for the measurement.
  if (!manager_->IsPanelShown()) manager_->SendMessage(WM_MAP_TOGGLE_RESOURCES);
  CRect map;
  pane_->GetWindowRect(&map);
  manager_->ScreenToClient(&map);
  EXPECT_EQ(map.left, 0);
  EXPECT_EQ(map.right, 717);
}

TEST_F(DlgPaneMapTest, PlacesAreShownOnceAndRemovedFromEveryList) {
  StartMap();
  // Every place gets the same two points, 116.3, 39.8 and 116.4, 39.9, so the cases differ only in
  // id, kind and radius.
  auto object = [](int id, int type, int circleRadius, int enteredRadius) {
    _tagMyMapInfo info{};
    info.Info.nId = id;
    info.Info.nType = type;
    info.Info.nCircleRadius = circleRadius;
    info.Info.wRadius = static_cast<uint16_t>(enteredRadius);
    strcpy(info.Info.szColor, "FF0000");
    info.SetPoints("116.3,116.4", "39.8,39.9");
    return info;
  };
  const _tagMyMapInfo point = object(501, MAP_OBJ_POINT, 0, 0);
  // Shares id 501 with the point although its kind differs: duplicates are looked for across the
  // lists and not just in the list the place would go to.
  const _tagMyMapInfo area = object(501, MAP_OBJ_RECTANGLE, 0, 0);
  pane_->InsertMarker(&point, 1, 0);
  pane_->InsertMarker(&area, 0, 0);
  EXPECT_EQ(pane_->GetPointList().size(), 1u);
  EXPECT_TRUE(pane_->GetAreaList().empty()) << "an id already shown as a point is not shown again";

  struct Label {
    int circle, entered;
    const char* call;
  } labels[] = {{0, 250, "250"}, {0, 0, ""}, {300, 250, "300"}};
  for (const Label& c : labels) {
    // The ids come out as 850, 600 and 1150, all different, so no circle is turned away as a
    // duplicate. Each one is expected at the end of the area list.
    const _tagMyMapInfo circle = object(600 + c.circle + c.entered, MAP_OBJ_CIRCLE, c.circle, c.entered);
    pane_->InsertMarker(&circle, 0, 0);
    const MapMarkerNode& node = pane_->GetAreaList().back();
    EXPECT_EQ(node.Info.Info.nId, circle.Info.nId);
  }
  const _tagMyMapInfo line = object(700, MAP_OBJ_LINE, 0, 0);
  pane_->InsertLineMarker(&line);
  pane_->InsertLineMarker(&line);
  EXPECT_EQ(pane_->GetLineList().size(), 2u) << "lines are not checked for duplicates";
  // Two entries carry id 700 and one deletion removes one of them.
  pane_->DeleteLineMarker(700);
  EXPECT_EQ(pane_->GetLineList().size(), 1u);
  pane_->DeleteMarker(501);
  EXPECT_TRUE(pane_->GetPointList().empty());
  // An id that is not shown changes nothing, so the three circles remain.
  pane_->DeleteMarker(999);
  EXPECT_EQ(pane_->GetAreaList().size(), 3u);
}

TEST_F(DlgPaneMapTest, AVehicleClickMenuOfAnUnknownKeyOrAnAlarmIconIsIgnored) {
  StartMap();
  int key = 0;
  ASSERT_EQ(pane_->InsertAlarmVehicle(&key, L"Alarm", 3, 38), 1);
  vuzhook::ClearCalls();
  // The message carries the icon key in wParam, the menu item in the low word of lParam and the
  // sub-item in the high word. Adding 1000 gives a key no icon has. The second message uses item
  // 1, which opens the panel for an alarm of the event pane, but this icon was put on the map
  // without such an alarm behind it.
  pane_->SendMessage(WM_MAP_CLICK_MENU, static_cast<WPARAM>(key + 1000), MAKELPARAM(0, 1));
  pane_->SendMessage(WM_MAP_CLICK_MENU, static_cast<WPARAM>(key), MAKELPARAM(1, 0));
  EXPECT_EQ(manager_->IsPanelShown(), 0);
}

TEST_F(DlgPaneMapTest, AnEventPaneAlarmIsAnIconOnTheMainMapThatGetsItsAddress) {
  EnglishGeocoder geocoder("map-pane-alarm");
  std::string error;
  ASSERT_TRUE(geocoder.Open(&error)) << error;
  StartMap();
  MakeEventPane();
  HMAP map = pane_->GetMapHandle();
  vuzhook::ClearCalls();

  // Paris is far from the configured centre, so the checks below cannot pass unless the map really
  // moves to the alarm.
  const _GPSVehicleAlarm paris = AlarmAt(38, 2.3522, 48.8566);
  events_->AddVehiAlarm(&paris, 0);
  const int key = AlarmKey();
  ASSERT_GT(key, 0);
  ASSERT_NE(pane_->FindEntry(key), nullptr);
  EXPECT_EQ(CountCalls("MAP_UpdateVehicle"), 1) << "placed with its balloon";
  EXPECT_EQ(vuzhook::SelectedVehicle(map), key) << "the map centres on a new alarm";
  double lng = 0, lat = 0;
  vuzhook::Centre(map, &lng, &lat);
  EXPECT_NEAR(lng, 2.3522, 1e-4);
  EXPECT_NEAR(lat, 48.8566, 1e-4);

  Advance(CDlgPaneEvent::kAlarmTextsDelayMs);
  // The request leaves on the manual clock, but the answer comes in real time, so the test pumps
  // until the address is there.
  EXPECT_TRUE(qt::PumpUntil([&] { return !events_->GetAlarmAddress(0).IsEmpty(); }));
  EXPECT_EQ(events_->GetAlarmAddress(0), L"France");
  EXPECT_EQ(CountCalls("MAP_UpdateVehicle"), 2) << "the balloon shows the address";
  geocoder.Close();

  // An alarm without a position is kept without icon; the pane's alarms leave the map with it.
  const _GPSVehicleAlarm nowhere = AlarmAt(38, 0, 48.8566);
  events_->AddVehiAlarm(&nowhere, 0);
  EXPECT_EQ(AlarmKey(), 0);
  // Destroying the pane must take the first alarm's icon with it, which the two checks on its key
  // confirm.
  events_->DestroyWindow();
  events_.reset();
  EXPECT_EQ(pane_->FindEntry(key), nullptr);
  EXPECT_FALSE(pane_->HasVehicleKey(key));
}

// The answer is held back until the alarm's record has gone back to the pool and
// come out again for the next alarm.
TEST_F(DlgPaneMapTest, AnAddressThatComesAfterItsAlarmLeftReachesNoOtherAlarm) {
  EnglishGeocoder geocoder("map-pane-late-address");
  std::string error;
  ASSERT_TRUE(geocoder.Open(&error)) << error;
  StartMap();
  MakeEventPane();
  const _GPSVehicleAlarm paris = AlarmAt(38, 2.3522, 48.8566);
  events_->AddVehiAlarm(&paris, 0);
  // Kept to compare with the record of the next alarm; it must not be read once the alarms have
  // been cleared.
  xVirtualAlarmData* record = events_->GetAlarmRow(0);
  ASSERT_EQ(CAlarmMarkerManager::GetInstance()->RequestAddress(&record->Alarm), 1);
  MSG answer{};
  ASSERT_TRUE(TakePosted(events_->GetSafeHwnd(), WM_PANE_EVENT_MARKER_ALARM, &answer));
  // Closed before the second alarm is added, so the only answer that can reach it is the old one
  // posted again below.
  geocoder.Close();

  events_->ClearAlarms();
  const _GPSVehicleAlarm tokyo = AlarmAt(38, 139.6917, 35.6895);
  events_->AddVehiAlarm(&tokyo, 0);
  // The test depends on this. If the pool gave out another record, the old answer would miss the
  // new alarm anyway and nothing would be shown.
  ASSERT_EQ(events_->GetAlarmRow(0), record) << "the pool hands the same record out again";
  vuzhook::ClearCalls();
  events_->PostMessage(WM_PANE_EVENT_MARKER_ALARM, answer.wParam, 0);
  qt::PumpUntilIdle();
  EXPECT_TRUE(events_->GetAlarmAddress(0).IsEmpty()) << events_->GetAlarmAddress(0).GetString();
  EXPECT_EQ(CountCalls("MAP_UpdateVehicle"), 0) << "the new alarm's balloon keeps its own place";
}

TEST_F(DlgPaneMapTest, TheMainMapOfAGeocodingMapTypeIsBoundToTheGeocoder) {
  // InitMap creates the map at once for each type. Of the two, type 3 hands its map to the
  // geocoder and type 1 does not.
  for (int type : {1, 3}) {
    CConfigSelvoINI::GetInstance()->SetMapType(type);
    vuzhook::ClearCalls();
    pane_->InitMap();
    EXPECT_EQ(CountCalls("MAP_SetMapHandle"), type == 3 ? 1 : 0) << type;
  }
}

TEST_F(DlgPaneMapTest, TheAlarmIconsMenuItemsAct) {
  CPopupsOnlyMain shell;
  ASSERT_TRUE(shell.Create(CTrakonDlg::IDD));
  StartMap();
  MakeEventPane();
  const _GPSVehicleAlarm fire = AlarmAt(38, kCentreLng + 0.02, kCentreLat + 0.01);
  events_->AddVehiAlarm(&fire, 0);
  const int key = AlarmKey();
  ASSERT_GT(key, 0);
  // Sends what the icon's menu sends: the alarm's key with the item number and sub-item 0. An item
  // that opens a modal window returns only when that window has closed, so its closer has to be
  // armed first.
  auto choose = [&](int item) {
    pane_->SendMessage(WM_MAP_CLICK_MENU, static_cast<WPARAM>(key), MAKELPARAM(item, 0));
    qt::PumpUntilIdle();
  };

  // Resources around the alarm: the panel opens and searches at the alarm's position.
  choose(1);
  EXPECT_EQ(manager_->IsPanelShown(), 1);
  CDlgResSearch* search = manager_->GetResSearch();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->IsWindowVisible());
  EXPECT_NEAR(_wtof(search->m_strLongitude), kCentreLng + 0.02, 1e-5);
  EXPECT_NEAR(_wtof(search->m_strLatitude), kCentreLat + 0.01, 1e-5);

  // Dispatch at the alarm.
  CDlgSendCMD* dispatch = shell.GetSendCmdDlg();
  choose(0);
  EXPECT_TRUE(dispatch->IsWindowVisible());
  // Hidden again so that the later checks on this window speak about the later choices.
  dispatch->ShowWindow(SW_HIDE);

  // The alarm's picture window for a type-38 alarm.
  choose(2);
  EXPECT_TRUE(shell.GetAlarmPicDlg()->IsWindowVisible());
  shell.GetAlarmPicDlg()->ShowWindow(SW_HIDE);

  // An attachment alarm's picture is fetched in the modal download window.
  _GPSVehicleAlarm attachment = AlarmAt(130, kCentreLng, kCentreLat);
  attachment.nParam[1] = 4000;
  events_->AddVehiAlarm(&attachment, 0);
  {
    qt::ModalCloser download;
    download.CloseNext(IDCANCEL);
    choose(2);
    EXPECT_EQ(download.Closed(), 1);
  }
  EXPECT_FALSE(shell.GetAlarmPicDlg()->IsWindowVisible());

  // Dispatch through the device picker: nothing when the picker is cancelled.
  qt::ModalCloser closer;
  closer.CloseNext(IDCANCEL);
  choose(3);
  EXPECT_EQ(closer.Closed(), 1);
  EXPECT_FALSE(dispatch->IsWindowVisible());
  closer.CloseNext(IDOK);
  choose(3);
  EXPECT_EQ(closer.Closed(), 2);
  EXPECT_TRUE(dispatch->IsWindowVisible());

  events_->DestroyWindow();
  events_.reset();
  shell.DestroyWindow();
}

// An icon knows its vehicle by the vehicle's id, which need not be the id of
// any of its devices: a selection that refreshes the icon finds the vehicle.
TEST_F(DlgPaneMapTest, AnIconFindsItsVehicleByTheVehiclesOwnId) {
  StartMap();
  CVehicleBase* van = qt::AddFleetVehicle("Id van", {.online = 1, .idno = "MAPVID1", .devId = qt::NextFleetId()});
  // These two assertions hold the setup in place. If the vehicle's id were also the id of a
  // device, a lookup through the devices would succeed too and the test would prove nothing.
  ASSERT_NE(van->GetId(), van->GetMainDevId());
  ASSERT_EQ(CVMgrVehicle::GetInstance()->FindByDevId(van->GetId()), nullptr);
  Report(van, kCentreLng + 0.01, kCentreLat, 5);
  int key = 0;
  ASSERT_EQ(pane_->InsertVehicle(&key, van, 0), 1);
  vuzhook::ClearCalls();
  // The refresh that comes with the selection has to find the vehicle from the icon, and a failed
  // lookup would leave no update call in the log.
  pane_->SelectVehicle(key, 1);
  EXPECT_EQ(CountCalls("MAP_UpdateVehicle"), 1) << CallsText("MAP_");
  const POINT at = IconAt(key), expected = PointOf(kCentreLng + 0.01, kCentreLat);
  EXPECT_NEAR(at.x, expected.x, 1);
  EXPECT_NEAR(at.y, expected.y, 1);
}

// The device menus' control items go to the clicked vehicle's first or second
// device, whatever the tree has selected (here nothing), and only when that
// device takes the kind of command: bit 1 oil circuit, bit 2 power.
TEST_F(DlgPaneMapTest, TheDeviceMenusControlItemsGoToTheClickedVehiclesDevice) {
  CDlgPaneDev tree(&main_);
  ASSERT_TRUE(tree.Create(CDlgPaneDev::IDD, &main_));
  StartMap();
  CVehicleBase* van = qt::AddFleetVehicle(
      "Control van", {.online = 1, .idno = "MAPCTL1", .module = 1 << 1, .devId = qt::NextFleetId()});
  AddSecondDevice(van, "MAPCTL1B", 1 << 2);
  int key = 0;
  ASSERT_EQ(pane_->InsertVehicle(&key, van, 0), 1);
  const struct {
    int item, subItem;
    const char* sent;  // null: no prompt, nothing sent
  } cases[] = {
      {4, 3, "WIROX_MCSendCtrl MAPCTL1 1"},  {4, 4, "WIROX_MCSendCtrl MAPCTL1 2"},
      {4, 5, nullptr},                       {4, 6, nullptr},
      {5, 5, "WIROX_MCSendCtrl MAPCTL1B 3"}, {5, 6, "WIROX_MCSendCtrl MAPCTL1B 4"},
      {5, 3, nullptr},                       {5, 4, nullptr},
  };
  // Item 4 addresses the first device and item 5 the second. Sub-items 3 and 4 send commands 1 and
  // 2 and need bit 1; sub-items 5 and 6 send 3 and 4 and need bit 2. So 5/5 reaches MAPCTL1B as
  // command 3, while 4/5 sends nothing, as MAPCTL1 has bit 1 alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << "/" << c.subItem);
    wiroxhook::ClearCalls();
    ControlPasswordTyper typer;
    // Armed before the message goes out, because SendMessage does not return while the prompt is
    // open.
    if (c.sent != nullptr) typer.TypeNext();
    pane_->SendMessage(WM_MAP_CLICK_MENU, static_cast<WPARAM>(key), MAKELPARAM(c.item, c.subItem));
    qt::PumpUntilIdle();
    EXPECT_EQ(typer.Typed(), c.sent != nullptr ? 1 : 0);
    EXPECT_EQ(ControlCommandsSent(), c.sent != nullptr ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
  }
  tree.DestroyWindow();
}

// The dispatch request of the pane (9223) and the SMS request of the manager
// (9219) open their windows for one vehicle, found by its own id, unless the
// window is showing already.
TEST_F(DlgPaneMapTest, TheVehicleDispatchAndSmsRequestsOpenTheirWindowsForTheVehicle) {
  CPopupsOnlyMain shell;
  ASSERT_TRUE(shell.Create(CTrakonDlg::IDD));
  const int devId = qt::NextFleetId();
  // The dispatch window lists devices of type 2 only.
  CVehicleBase* van = qt::AddFleetVehicle(
      "Dispatch van", {.online = 1, .devType = 2, .idno = "MAPDSP1", .sim = "13900009223", .devId = devId});
  CVehicleBase* other = qt::AddFleetVehicle("Other van", {.online = 1, .idno = "MAPDSP2", .sim = "13900009224"});
  Report(van, kCentreLng, kCentreLat, 5);
  Report(other, kCentreLng, kCentreLat, 5);

  CDlgSendCMD* dispatch = shell.GetSendCmdDlg();
  // A freshly drawn id belongs to no vehicle, so the request must open nothing.
  pane_->SendMessage(WM_MAP_VEHICLE_DISPATCH, static_cast<WPARAM>(qt::NextFleetId()));
  EXPECT_FALSE(dispatch->IsWindowVisible()) << "no such vehicle";
  pane_->SendMessage(WM_MAP_VEHICLE_DISPATCH, static_cast<WPARAM>(van->GetId()));
  ASSERT_TRUE(dispatch->IsWindowVisible());
  pane_->SendMessage(WM_MAP_VEHICLE_DISPATCH, static_cast<WPARAM>(other->GetId()));
  ASSERT_EQ(dispatch->GetList().GetItemCount(), 1) << "a showing window is left alone";
  EXPECT_EQ(dispatch->GetList().GetItemText(0, CDlgSendCMD::COL_NAME), L"Dispatch van");
  // The request names the vehicle by its own id, but the row is filed under the id of its device.
  EXPECT_EQ(dispatch->GetList().GetItemKey(0), devId);

  CDlgSendSMS* sms = shell.GetSendSMSDlg();
  manager_->SendMessage(WM_MAP_SEND_SMS, static_cast<WPARAM>(van->GetId()));
  ASSERT_TRUE(sms->IsWindowVisible());
  manager_->SendMessage(WM_MAP_SEND_SMS, static_cast<WPARAM>(other->GetId()));
  ASSERT_EQ(sms->GetList().GetItemCount(), 1) << "a showing window is left alone";
  EXPECT_EQ(sms->GetList().GetItemText(0, CDlgSendSMS::COL_SIM), L"13900009223");
  EXPECT_EQ(static_cast<int>(sms->GetList().GetItemData(0)), devId) << "the send looks its rows up as devices";
  shell.DestroyWindow();
}

// Positions are kept in the map's datum; the dispatch target is the same
// BD-09 point on every map type, converted once from that datum.
TEST_F(DlgPaneMapTest, TheDispatchTargetIsTheSamePointOnEveryMapType) {
  CPopupsOnlyMain shell;
  ASSERT_TRUE(shell.Create(CTrakonDlg::IDD));
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Saved and put back at the end, as both settings live in a singleton.
  const int savedType = config->GetMapType();
  const int savedFix = config->GetGpsFix();
  config->SetGpsFix(1);
  const double wgsLng = 114.057868, wgsLat = 22.543099;  // central Shenzhen
  double bdLng = 0, bdLat = 0;
  // The expected target: the same ground point taken once from WGS-84, code 0, to BD-09, code 2.
  ASSERT_EQ(MAP_ConvertGps(0, wgsLng, wgsLat, 2, &bdLng, &bdLat), 0);
  const struct {
    int mapType, datum;
  } cases[] = {{1, 0}, {0, 1}, {3, 2}};
  CDlgSendCMD* dispatch = shell.GetSendCmdDlg();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mapType);
    config->SetMapType(c.mapType);
    double lng = 0, lat = 0;
    // Puts the point into the datum the map type keeps its positions in: code 0 for type 1, 1 for
    // type 0 and 2 for type 3. For type 3 it is BD-09 already, so a further conversion would move
    // the target off.
    ASSERT_EQ(MAP_ConvertGps(0, wgsLng, wgsLat, c.datum, &lng, &lat), 0);
    shell.ShowDispatchAt(static_cast<int32_t>(lng * 1e6), static_cast<int32_t>(lat * 1e6), {});
    // The tolerance of 2e-5 degrees, about two metres, leaves room for cutting off to millionths
    // and for the conversions.
    EXPECT_NEAR(dispatch->GetLongitude() / 1e6, bdLng, 2e-5);
    EXPECT_NEAR(dispatch->GetLatitude() / 1e6, bdLat, 2e-5);
    dispatch->ShowWindow(SW_HIDE);
  }
  config->SetMapType(savedType);
  config->SetGpsFix(savedFix);
  shell.DestroyWindow();
}

// A click on an alarm row with an icon of its own selects that icon on the
// main map; a row whose alarm has no icon leaves the map's selection alone.
TEST_F(DlgPaneMapTest, AClickedAlarmRowSelectsItsIconOnTheMainMap) {
  StartMap();
  MakeEventPane();
  events_->SendMessage(WM_PANE_EVENT_RELOAD);
  HMAP map = pane_->GetMapHandle();
  const _GPSVehicleAlarm fire = AlarmAt(38, kCentreLng + 0.01, kCentreLat);
  events_->AddVehiAlarm(&fire, 0);
  const int fireKey = AlarmKey();
  const _GPSVehicleAlarm smoke = AlarmAt(36, kCentreLng - 0.01, kCentreLat);
  events_->AddVehiAlarm(&smoke, 0);
  const int smokeKey = AlarmKey();
  const _GPSVehicleAlarm nowhere = AlarmAt(35, 0, kCentreLat);
  events_->AddVehiAlarm(&nowhere, 0);
  ASSERT_GT(fireKey, 0);
  ASSERT_GT(smokeKey, 0);
  ASSERT_EQ(AlarmKey(), 0);
  EXPECT_EQ(vuzhook::SelectedVehicle(map), smokeKey);
  // Hands the pane the notification a list sends on a click, since there is no mouse here, and
  // returns the map's selection afterwards. The newest alarm is row 0, so the fire, added first,
  // is row 2 and the smoke row 1.
  auto click = [&](int row) {
    NMITEMACTIVATE item = {};
    item.hdr.hwndFrom = events_->GetList(CDlgPaneEvent::LIST_ALARM).GetSafeHwnd();
    item.hdr.idFrom = CDlgPaneEvent::IDC_LIST_ALARM;
    item.hdr.code = NM_CLICK;
    item.iItem = row;
    events_->SendMessage(WM_NOTIFY, CDlgPaneEvent::IDC_LIST_ALARM, reinterpret_cast<LPARAM>(&item));
    return vuzhook::SelectedVehicle(map);
  };
  EXPECT_EQ(click(2), fireKey);
  // Clicked straight after the fire's row, so an unchanged selection can be told from a jump to
  // the smoke, the newest alarm with an icon.
  EXPECT_EQ(click(0), fireKey) << "no icon of its own";
  EXPECT_EQ(click(1), smokeKey);
  events_->DestroyWindow();
  events_.reset();
}

// Saving the view as the user's centre: asked first, sent only when accepted;
// a reply without a pending request is only freed.
TEST_F(DlgPaneMapTest, TheMapCentreIsSavedOnlyWhenTheOperatorAgrees) {
  StartMap();
  struct Case {
    int answer;
    size_t sent;
  } cases[] = {{IDCANCEL, 0}, {IDOK, 1}};
  for (const Case& c : cases) {
    wiroxhook::ClearCalls();
    qt::ModalCloser closer;
    closer.CloseNext(c.answer);
    // The event brings the longitude and latitude of the view as texts. The question appears
    // inside this call, so the closer is armed before it.
    pane_->OnMapMarkerEvent(7, L"116.5", L"39.95", L"x");
    size_t sent = 0;
    for (const std::string& call : wiroxhook::Calls()) sent += call.rfind("WIROX_MCSetUsrMapConfig", 0) == 0 ? 1 : 0;
    EXPECT_EQ(closer.Closed(), 1);
    EXPECT_EQ(sent, c.sent) << "answer " << c.answer;
  }
  // Counted before the reply is made. The same number after the pane has handled it shows that the
  // pane released the message although it was waiting for none.
  const int live = wiroxhook::LiveMCMessages();
  wiroxhook::MCMessage reply;
  reply.type = WIROX_MC_REPLY_SUCCESS;
  void* message = wiroxhook::MakeMCMessage(reply);
  // Without a session the request is refused and nothing is pending.
  ASSERT_EQ(pane_->GetPendingRequest(), nullptr);
  pane_->SendMessage(WM_MAP_CONFIG_REPLY, reinterpret_cast<WPARAM>(message));
  EXPECT_EQ(wiroxhook::LiveMCMessages(), live) << "the reply is freed";
}

// A vehicle newly monitored with the switch-tab flag brings the monitored tab
// to the front; without the flag, or when it was monitored already, the tab
// stays where it was.
TEST_F(DlgPaneMapTest, MonitoringAVehicleShowsTheMonitoredTabWhenAsked) {
  StartMap();
  MakeEventPane();
  events_->SendMessage(WM_PANE_EVENT_RELOAD);
  CVehicleBase* bus = AddVehicle("Tab bus");
  CVehicleBase* van = AddVehicle("Tab van");
  struct Case {
    const char* what;
    CVehicleBase* vehicle;
    int switchTab;
    bool monitoredTabShown;
  } cases[] = {{"without the flag", bus, 0, false},
               {"with the flag", van, 1, true},
               {"already monitored", van, 1, false}};
  const int monitoredTab = events_->GetTabOf(CDlgPaneEvent::LIST_MONITOR);
  ASSERT_GE(monitoredTab, 0) << "the map is enabled";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings the alarm tab to the front before each case, so a monitored tab seen afterwards was
    // opened by this call.
    events_->SelectTab(CDlgPaneEvent::LIST_ALARM);
    EXPECT_EQ(events_->AddVehiRunning(c.vehicle, c.switchTab, 1), 1);
    EXPECT_EQ(events_->GetTabCtrl()->GetCurSel() == monitoredTab, c.monitoredTabShown);
  }
}

// With converged loading the monitored icons' changes are applied in one call
// after each add or removal, and the map's list timer runs again; without it
// the map applies each change itself.
TEST_F(DlgPaneMapTest, ConvergedLoadingAppliesEachBatchOfIconChangesInOneCall) {
  StartMap();
  MakeEventPane();
  CVehicleBase* bus = AddVehicle("Converged bus");
  CVehicleBase* van = AddVehicle("Converged van");
  Report(bus, kCentreLng + 0.01, kCentreLat, 50);
  Report(van, kCentreLng - 0.01, kCentreLat, 50);
  const CDlgPaneEvent::VehicleMap fleet{{"bus", bus}, {"van", van}};
  struct Step {
    const char* what;
    std::function<int()> run;
    bool batch;  // many icons may change: applied in one call
  } steps[] = {{"bulk add", [&] { return events_->AddDevList(fleet); }, true},
               {"one removed", [&] { return events_->DelVehiRunning(bus); }, true},
               {"bulk removal", [&] { return events_->DelDevList(fleet); }, true},
               {"one added", [&] { return events_->AddVehiRunning(bus, 0, 1); }, false},
               {"cleared",
                [&] {
                  events_->ClearVehiRunning();
                  return 1;
                },
                true}};
  // Off first: the list timer, once running, keeps running.
  for (int converge : {0, 1}) {
    const qt::ConfigValue setting(L"CUSTOM", L"MAP_LOAD_CONVERGE", converge, 0);
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.what) + (converge != 0 ? ", converged" : ""));
      // The log is cleared before the step and again before the timer, so the call made by the
      // step and the one made by the list timer are counted apart.
      vuzhook::ClearCalls();
      EXPECT_EQ(step.run(), 1);
      EXPECT_EQ(CountCalls("MAP_UpdateVehicleByList"), converge != 0 && step.batch ? 1 : 0);
      vuzhook::ClearCalls();
      // A single added vehicle is not applied in a call of its own. With converged loading on, the
      // list timer reaches it within these 5 seconds.
      Advance(5000);
      EXPECT_EQ(CountCalls("MAP_UpdateVehicleByList"), converge != 0 ? 1 : 0) << "the list timer";
    }
  }
  // The last step clears the list, so each round begins and ends with no monitored vehicle and
  // both settings see the same sequence.
  EXPECT_EQ(events_->GetMonitorCount(), 0);
}

// The selected vehicle's icon menu is built again when its online state
// changed; other vehicles' and unchanged ones' menus are left as they are.
TEST_F(DlgPaneMapTest, TheSelectedVehiclesMenuIsRebuiltWhenItsOnlineStateChanged) {
  StartMap();
  MakeEventPane();
  CVehicleBase* bus = AddVehicle("Menu bus");
  CVehicleBase* van = AddVehicle("Menu van");
  Report(bus, kCentreLng + 0.01, kCentreLat, 60);
  Report(van, kCentreLng - 0.01, kCentreLat, 60);
  events_->AddVehiRunning(bus, 0, 1);
  events_->AddVehiRunning(van, 0, 1);
  events_->SelectVehicle(bus->GetId());
  struct Case {
    const char* what;
    CVehicleBase* vehicle;
    int onlineChanged;
    bool rebuilt;
  } cases[] = {{"selected, online state changed", bus, 1, true},
               {"selected, unchanged", bus, 0, false},
               {"not selected, online state changed", van, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag is set by hand, so the vehicle's real online state stays the same and the rebuilt
    // menu can come only from the flag.
    c.vehicle->SetChangeFlag(CVehicleBase::CHANGE_ONLINE, c.onlineChanged);
    vuzhook::ClearCalls();
    events_->UpdateVehiRunning(c.vehicle->GetId());
    // Deleting the old menu or setting a new one counts as a rebuild, so the test does not fix how
    // the pane does it.
    EXPECT_EQ(CountCalls("MAP_SetVehiMenu") + CountCalls("MAP_DelVehiPopMenu") > 0, c.rebuilt) << CallsText("MAP_");
  }
}

// The address found for a monitored vehicle's row brings its city, which the
// vehicle keeps as its state text.
TEST_F(DlgPaneMapTest, AMonitoredVehiclesAddressBringsItsCity) {
  EnglishGeocoder geocoder("map-pane-city");
  std::string error;
  ASSERT_TRUE(geocoder.Open(&error)) << error;
  StartMap();
  MakeEventPane();
  events_->SendMessage(WM_PANE_EVENT_RELOAD);
  CVehicleBase* bus = AddVehicle("City bus");
  Report(bus, 2.3522, 48.8566, 70);
  events_->AddVehiRunning(bus, 0, 1);
  CXListCtrl& list = events_->GetList(CDlgPaneEvent::LIST_MONITOR);
  // Gives the list its row count, so that there is a row 0 to read from.
  list.SetItemCountEx(events_->GetMonitorCount());
  // Reading the address cell is what asks for the address. The returned text is dropped because
  // the answer comes later, while the test pumps.
  list.GetItemText(0, 2);
  EXPECT_TRUE(qt::PumpUntil([&] { return bus->GetStateText() == L"France"; })) << CStringA(bus->GetStateText());
  EXPECT_NE(list.GetItemText(0, 2).Find(L"France"), -1) << "the row shows the address";
}

TEST(UserMapConfigTest, CentreTextsAndZoom) {
  struct Case {
    int32_t lng, lat, zoom;
    const wchar_t *lngText, *latText;
  } cases[] = {{0, 39909000, 9, L"", L""}, {116397000, 39909000, 12, L"116.397000", L"39.909000"}};
  for (const Case& c : cases) {
    uint8_t record[CUserMapConfig::kConfigSize] = {};
    // The record holds longitude at byte 4, latitude at byte 8 and zoom at byte 12, the first two
    // in millionths of a degree. So 116397000 reads as 116.397000, with six decimals. A longitude
    // of 0 means that no centre is set: both texts are then empty, even with a latitude present,
    // while the zoom still counts.
    memcpy(record + 4, &c.lng, 4);
    memcpy(record + 8, &c.lat, 4);
    memcpy(record + 12, &c.zoom, 4);
    CUserMapConfig::GetInstance()->SetConfig(1, record);
    EXPECT_EQ(CUserMapConfig::GetInstance()->GetCentreLongitudeText(), CString(c.lngText));
    EXPECT_EQ(CUserMapConfig::GetInstance()->GetCentreLatitudeText(), CString(c.latText));
    EXPECT_EQ(CUserMapConfig::GetInstance()->GetZoom(), c.zoom);
  }
}

TEST(ConfigMapMarkerTest, CheckStatesDefaultToShownAndKindNames) {
  CConfigMapMarker marker;
  const char* dir = std::getenv("TEST_TMPDIR");
  marker.SetFolder(CString(dir != nullptr ? dir : "/tmp") + L"/marker-check", L"");
  CreateDirectoryW(CString(dir != nullptr ? dir : "/tmp") + L"/marker-check", nullptr);
  // Removes a file left by an earlier run, because the first check expects the default for a kind
  // that was never stored.
  DeleteFileW(marker.GetIniPath());
  EXPECT_EQ(marker.GetCheckState(0), 1);
  marker.SetCheckState(0, 0);
  EXPECT_EQ(marker.GetCheckState(0), 0);
  // A kind without a stored state counts as shown, whatever its number, and hiding kind 0 has not
  // changed that.
  EXPECT_EQ(marker.GetCheckState(77), 1);
  // The kinds are not numbered without gaps. One that has no name, such as 4, gives an empty text.
  const std::pair<int, const wchar_t*> names[] = {{1, L"Point"}, {2, L"Rectangle"}, {3, L"Polygon"},
                                                  {9, L"Line"},  {10, L"Circle"},   {4, L""}};
  for (const auto& name : names) EXPECT_EQ(CConfigMapMarker::GetKindName(name.first), CString(name.second));
}

}  // namespace
