#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgPaneEvent.h"
#include "LoadThread.h"
#include "MgrJsonSubscribe.h"
#include "SessionTestSupport.h"
#include "StatusRoute.h"
#include "SubVehiAlarm.h"
#include "TrakonDlg.h"
#include "VMgrDevice.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VMgrVehicle.h"
#include "VehicleRunning.h"
#include "VehicleSubscribeInfo.h"
#include "VehicleTextKey.h"
#include "jobhive.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "wirox_testhook.h"

using sessiontest::UniqueId;
using sessiontest::UniqueIdno;

namespace {

class RecordingMainDlg : public CTrakonDlg {
 public:
  using CTrakonDlg::MarkReady;
  std::vector<_GPSVehicleAlarm> alarms;

 protected:
  void DoAlarmAction(int, const _GPSVehicleAlarm* alarm) override { alarms.push_back(*alarm); }
};

CVehicleBase* AddVehicle(const std::string& idno) {
  _GPSVehicleInfo record = sessiontest::VehicleRecord(idno, UniqueId());
  CLoadThread::AddVehicleRecord(&record);
  return CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str());
}

class StatusChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sessiontest::UseTestFolders();
    JOBHIVE_InitialzieMainThreadJobHive(uiWindow.hwnd());
    main.SetAlarmDealWnd(alarmDeal.hwnd());
    wiroxhook::ClearCalls();
  }

  void TearDown() override { JOBHIVE_UninitialzieMainThreadJobHive(); }

  void Push(CMgrJsonSubscribe& subscribe, const std::string& json) {
    subscribe.OnSubscribeData(json.c_str(), static_cast<int>(json.size()));
    sessiontest::RunMainThreadTasks(uiWindow.hwnd());
  }

  std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const std::string& call : wiroxhook::Calls()) names.push_back(call.substr(0, call.find(' ')));
    return names;
  }

  qt::MessageRecorder uiWindow;
  qt::MessageRecorder alarmDeal;
  RecordingMainDlg main;
};

TEST_F(StatusChannelTest, RouteFollowsTheSwitchAndTheServerBuild) {
  struct Case {
    int useJson;
    int build;
    StatusRouteKind route;
  } cases[] = {
      {0, 8211221, STATUS_ROUTE_RUNNING},  {1, 0, STATUS_ROUTE_RUNNING},
      {1, 8200825, STATUS_ROUTE_RUNNING},  {1, 8200826, STATUS_ROUTE_JSON_ALL},
      {1, 8211102, STATUS_ROUTE_JSON_ALL}, {1, 8211103, STATUS_ROUTE_JSON_SPLIT},
  };
  for (const Case& c : cases) EXPECT_EQ(c.route, ChooseStatusRoute(c.useJson, c.build)) << c.build;
}

TEST_F(StatusChannelTest, SplitRouteOpensGpsAlarmAndNotifyInThatOrder) {
  sessiontest::SetSvrBuild(8211103);
  EXPECT_EQ(STATUS_ROUTE_JSON_SPLIT, OpenStatusRoute());
  std::vector<std::string> opens;
  for (const std::string& call : wiroxhook::Calls()) {
    if (call.rfind("WIROX_JsonOpenSubscribeEx", 0) == 0) opens.push_back(call);
  }
  EXPECT_EQ((std::vector<std::string>{"WIROX_JsonOpenSubscribeEx 9", "WIROX_JsonOpenSubscribeEx 10",
                                      "WIROX_JsonOpenSubscribeEx 8"}),
            opens);
  wiroxhook::ClearCalls();
  CloseStatusRoute();
  const auto names = CallNames();
  EXPECT_EQ("WIROX_JsonRegSubscribeCB", names.at(0)) << "the callback is detached before the stop";
  EXPECT_FALSE(CMgrJsonSubscribeGPS::GetInstance().IsOpen());
}

class BareMainDlg : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

// Whichever route opens, the vehicle-alarm subscription reports to the main window.
TEST_F(StatusChannelTest, EveryRouteGivesTheAlarmSubscriptionTheMainWindow) {
  for (int build : {8200825, 8200826, 8211103}) {
    SCOPED_TRACE(build);
    sessiontest::SetSvrBuild(build);
    CSubVehiAlarm::GetInstance()->SetNotify(nullptr, 0);
    BareMainDlg window;
    ASSERT_TRUE(window.Create(CTrakonDlg::IDD));
    window.StartStatusChannels();
    EXPECT_TRUE(CSubVehiAlarm::GetInstance()->PostNotify(0, 0));
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, window.GetSafeHwnd(), WM_VEHICLE_ALARM_SUB, WM_VEHICLE_ALARM_SUB, PM_REMOVE));
    window.StopStatusChannels();
    window.DestroyWindow();
  }
  CSubVehiAlarm::GetInstance()->SetNotify(nullptr, 0);
}

class LoginSetUpDlg : public BareMainDlg {
 public:
  using CTrakonDlg::SetupAfterLogin;
};

// The alarm types shielded on this computer hold from the login on.
TEST_F(StatusChannelTest, TheLoginSetUpLoadsTheLocalAlarmShield) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const CString saved = config->GetAlarmShield();
  ASSERT_TRUE(config->SetAlarmShield(L"9717,9718"));
  CVMgrDeviceUserAlarmShield* shield = CVMgrDeviceUserAlarmShield::GetInstance();
  ASSERT_FALSE(shield->IsShielded(9717));
  sessiontest::SetSvrBuild(8200825);
  LoginSetUpDlg window;
  ASSERT_TRUE(window.Create(CTrakonDlg::IDD));
  window.SetupAfterLogin();
  EXPECT_TRUE(shield->IsShielded(9717));
  EXPECT_TRUE(shield->IsShielded(9718));
  window.StopStatusChannels();
  window.DestroyWindow();
  config->SetAlarmShield(saved);
}

TEST_F(StatusChannelTest, GpsRecordsOfTheWrongLengthAreIgnored) {
  const std::string idno = UniqueIdno("GR");
  CVehicleBase* vehicle = AddVehicle(idno);
  ASSERT_NE(nullptr, vehicle);
  std::vector<char> record(sizeof(VehicleStateEx) + 1, 0);
  auto* state = reinterpret_cast<VehicleStateEx*>(record.data());
  memcpy(state->State.szDevIDNO, idno.c_str(), idno.size());
  state->State.Gps.Time.SetHour(9);
  state->State.Gps.Time.SetDay(1);
  state->State.Gps.Time.SetMonth(1);
  state->nSatelliteCount = 7;
  strcpy(state->szICCID, "8986X");
  CMgrJsonSubscribe& gps = CMgrJsonSubscribeGPS::GetInstance();
  for (int length : {1251, 1253}) gps.OnSubscribeData(record.data(), length);
  EXPECT_EQ(0, CVehicleSubscribeInfo::GetInstance()->Get(vehicle).nSatelliteCount);
  gps.OnSubscribeData(record.data(), 1252);
  EXPECT_EQ(7, CVehicleSubscribeInfo::GetInstance()->Get(vehicle).nSatelliteCount);
  EXPECT_EQ(CString(L"8986X"), vehicle->GetTextById(VEHICLE_TEXT_ICCID));
  EXPECT_EQ(9u, vehicle->GetGpsState()->Gps.Time.Hour());
}

TEST_F(StatusChannelTest, AlarmsReachTheMainWindowsIntake) {
  std::vector<char> record(sizeof(_GPSVehicleAlarm), 0);
  reinterpret_cast<_GPSVehicleAlarm*>(record.data())->sAlarmType = 42;
  CMgrJsonSubscribe& alarm = CMgrJsonSubscribeAlarm::GetInstance();
  alarm.OnSubscribeData(record.data(), 747);
  alarm.OnSubscribeData(record.data(), 748);
  Push(CMgrJsonSubscribeAll::GetInstance(),
       "{\"type\":\"alarm\",\"idno\":\"" + std::string(40, 'D') + "\",\"data\":{\"alarms\":[{\"alarmType\":7}]}}");
  Push(CMgrJsonSubscribeAll::GetInstance(), "{\"type\":\"alarm\",\"idno\":\"D\",\"data\":{\"speed\":1}}");
  ASSERT_EQ(2u, main.alarms.size());
  EXPECT_EQ(42, main.alarms[0].sAlarmType);
  EXPECT_EQ(7, main.alarms[1].sAlarmType);
  EXPECT_EQ(std::string(32, 'D'), std::string(main.alarms[1].szDevIDNO, 32));
}

TEST_F(StatusChannelTest, JsonPushesUpdateTheirVehicle) {
  const std::string idno = UniqueIdno("JP");
  CVehicleBase* vehicle = AddVehicle(idno);
  CMgrJsonSubscribe& all = CMgrJsonSubscribeAll::GetInstance();
  Push(all, "{\"type\":\"gps\",\"idno\":\"" + idno +
                "\",\"data\":{\"state\":{\"dateTime\":\"2024-02-03 11:00:00\"},\"stateEx\":{\"GpsHDOP\":1.5,"
                "\"nGPSSatelliteCount\":9,\"ICCID\":\"IC\"}}}");
  EXPECT_EQ(11u, vehicle->GetGpsState()->Gps.Time.Hour());
  EXPECT_EQ(1u, vehicle->GetGpsState()->Gps.uLinkWord & 1u) << "a pushed state is online";
  EXPECT_EQ(9, CVehicleSubscribeInfo::GetInstance()->Get(vehicle).nSatelliteCount);
  EXPECT_DOUBLE_EQ(1.5, CVehicleSubscribeInfo::GetInstance()->Get(vehicle).dHdop);
  EXPECT_EQ(CString(L"IC"), vehicle->GetTextById(VEHICLE_TEXT_ICCID));

  Push(all, "{\"type\":\"gps-extra\",\"idno\":\"" + idno + "\",\"data\":{\"GPSSatelliteCount\":4}}");
  EXPECT_EQ(0, CVehicleSubscribeInfo::GetInstance()->Get(vehicle).nPassengerCount);
  EXPECT_EQ(4, CVehicleSubscribeInfo::GetInstance()->Get(vehicle).nSatelliteCount);

  for (const std::string& ignored :
       {"{\"type\":\"tbox\",\"idno\":\"" + idno + "\",\"data\":{}}", "{\"type\":\"gps\",\"idno\":\"" + idno + "\"}",
        std::string("not json"), "{\"type\":\"gps-extra\",\"idno\":\"" + idno + "\",\"data\":[],\"x\":"}) {
    Push(all, ignored);
  }
  EXPECT_EQ(4, CVehicleSubscribeInfo::GetInstance()->Get(vehicle).nSatelliteCount);
}

TEST_F(StatusChannelTest, AlarmConfirmPostsItsRecordToTheAlarmWindow) {
  Push(CMgrJsonSubscribeAll::GetInstance(),
       "{\"type\":\"alarm-confirm\",\"idno\":\"" + std::string(40, 'C') +
           "\",\"data\":{\"type\":5,\"guid\":\"G-1\",\"username\":\"ops\"}}");
  Push(CMgrJsonSubscribeAll::GetInstance(), "{\"type\":\"alarm-confirm\",\"idno\":\"C\",\"data\":{\"userid\":\"u\"}}");
  const auto posts = alarmDeal.MessagesOf(WM_ALARM_SHIELD_REPLY);
  ASSERT_EQ(1u, posts.size());
  auto* confirm = reinterpret_cast<AlarmConfirmInfo*>(posts[0].wParam);
  EXPECT_EQ(5, confirm->nType);
  EXPECT_STREQ("G-1", confirm->szGuid);
  EXPECT_STREQ("ops", confirm->szUserName);
  EXPECT_EQ(31u, strlen(confirm->szDevIDNO));
  delete confirm;
}

TEST_F(StatusChannelTest, DeviceInfoChangesMergeOnTheUiThread) {
  main.MarkReady();
  const std::string idno = UniqueIdno("DC");
  CVehicleBase* vehicle = AddVehicle(idno);
  Push(CMgrJsonSubscribeAll::GetInstance(),
       "{\"type\":\"device-info-changed\",\"idno\":\"x\",\"data\":{\"id\":1,\"idno\":\"" + idno +
           "\",\"name\":\"renamed\"}}");
  EXPECT_EQ(CString(L"renamed"), vehicle->GetName());
  Push(CMgrJsonSubscribeAll::GetInstance(),
       "{\"type\":\"device-info-changed\",\"idno\":\"x\",\"data\":{\"id\":1,\"idno\":\"" + idno + "\"}}");
  EXPECT_EQ(CString(L"renamed"), vehicle->GetName());
}

TEST_F(StatusChannelTest, RunningStateChannelKeepsItsDeviceMapAcrossStop) {
  CVehicleRunning* running = CVehicleRunning::GetInstance();
  ASSERT_EQ(0, running->Start());
  wiroxhook::ClearCalls();
  EXPECT_EQ(1, running->Start());
  EXPECT_TRUE(wiroxhook::Calls().empty());
  EXPECT_EQ(0, running->AddDevice(31, "D31"));
  EXPECT_EQ(1, running->AddDevice(31, "D31"));
  EXPECT_EQ(0, running->Stop());
  EXPECT_EQ(1, running->Stop());
  EXPECT_EQ(1, running->AddDevice(32, "D32")) << "devices added while closed are not recorded";
  wiroxhook::ClearCalls();
  running->RemoveAll();
  EXPECT_EQ(std::vector<std::string>{"WIROX_VRDelDevice 31"}, wiroxhook::Calls());
  EXPECT_FALSE(running->HasDevice(31));
}

TEST_F(StatusChannelTest, RunningStatesUpdateTheDeviceAndItsVehicle) {
  const std::string idno = UniqueIdno("RS");
  CVehicleBase* vehicle = AddVehicle(idno);
  _GPSVehicleState state = {};
  memcpy(state.szDevIDNO, idno.c_str(), idno.size());
  state.Gps.Time.SetDay(2);
  state.Gps.Time.SetMonth(2);
  state.Gps.Time.SetHour(14);
  CVehicleRunning::OnRunning(&state, CVehicleRunning::GetInstance());
  EXPECT_EQ(14u, vehicle->GetGpsState()->Gps.Time.Hour());
  EXPECT_EQ(14u, CVMgrDevice::GetInstance()->FindByIdno(idno.c_str())->GetGpsState()->Gps.Time.Hour());
  EXPECT_EQ(0, vehicle->IsOnline()) << "without the database menu a state does not switch a vehicle online";

  ExtStateRecord ext = {};
  memcpy(ext.szDevIDNO, idno.c_str(), idno.size());
  ext.nType = CVehicleRunning::EXT_ELECTRONIC_TICKET;
  memset(ext.ucPayload, 'k', sizeof(ext.ucPayload));
  CVehicleRunning::OnStateExData(&ext, CVehicleRunning::GetInstance());
  EXPECT_EQ('k', vehicle->GetExtInfo512()[511]);
  ext.nType = 5;
  memset(ext.ucPayload, 'q', sizeof(ext.ucPayload));
  CVehicleRunning::OnStateExData(&ext, CVehicleRunning::GetInstance());
  EXPECT_EQ('k', vehicle->GetExtInfo512()[0]) << "type 5 is ignored";
}

}  // namespace
