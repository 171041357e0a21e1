// Alarms raised in an in-process qorvi-sim, through the vehicle-alarm
// subscription and the main window's dispatch, into the event pane's alarm
// list; and the status bar's count of vehicles in alarm from the statuses the
// sim pushes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlarmSimSupport.h"
#include "AlarmTypeMaps.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DlgAlarmDeal.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "Fleet.h"
#include "Language.h"
#include "LoginInfo.h"
#include "PluginAlarmMgr.h"
#include "ShellTestSupport.h"
#include "SimServer.h"
#include "SubVehiAlarm.h"
#include "TrakonDlg.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VehicleRunning.h"
#include "XTPExcelTabCtrl.h"
#include "jobhive.h"
#include "wirox.h"
#include "qt/ConfigSetting.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "qw/Paths.h"

namespace {

constexpr UINT kKickIdle = 0x036A;

bool PumpUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    qt::PumpUntilIdle();
    std::this_thread::yield();
  }
  return true;
}

using shelltest::SamplePlugin;

// The main window, counting the alarms it dispatched.
class CountingMainWindow : public shelltest::CBareMainWindow {
 public:
  void DoAlarmAction(int action, const _GPSVehicleAlarm* alarm) override {
    ++dispatched;
    CTrakonDlg::DoAlarmAction(action, alarm);
  }
  int dispatched = 0;
};

class AlarmIntakeSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    // Emergency alarms pop up in the handling window. The switch is read
    // once per process: this file's tests come first in the program, and the
    // tests that need it skip otherwise.
    ConfigSelvoINIPeer::SetConfigInt(L"CUSTOM", L"IS_SHOW_ALARM_DEAL", 1);
    ConfigSelvoINIPeer::SetConfigInt(L"CUSTOM", L"POP_ALARM", 2);
    ASSERT_TRUE(login_.Start(&error_)) << error_;
    vehicles_ = shelltest::RegisterSimVehicles(login_.GetFleet());
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    ASSERT_TRUE(events_.Create(CDlgPaneEvent::IDD, &main_));
    events_.MoveWindow(0, 0, 900, 260);
    events_.SendMessage(WM_PANE_EVENT_RELOAD);
    JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
  }
  void TearDown() override {
    ConfigSelvoINIPeer::SetConfigInt(L"CUSTOM", L"POP_ALARM", 0);
    events_.DestroyWindow();
    main_.DestroyWindow();
    JOBHIVE_UninitialzieMainThreadJobHive();
    qt::PumpUntilIdle();
  }
  // The subscription, with the devices' alarms coming through once the
  // device list reached the server (on the library's thread): the alarm is
  // raised again until one came.
  void SubscribeUntilAlarmsCome(const SamplePlugin&) {
    CSubVehiAlarm* subscription = CSubVehiAlarm::GetInstance();
    subscription->SetNotify(main_.GetSafeHwnd(), WM_VEHICLE_ALARM_SUB);
    subscription->Start();
    const std::vector<char> idnos = Idnos();
    subscription->SetDevices(reinterpret_cast<const char(*)[32]>(idnos.data()), static_cast<int>(idnos.size() / 32));
    const std::string idno = login_.GetFleet().vehicles[1].devices.front().idno;
    ASSERT_TRUE(PumpUntil([&] {
      login_.Sim().RaiseAlarm(idno, 150, 0);
      login_.Sim().RaiseAlarm(idno, 2, 0);
      main_.SendMessage(kKickIdle, 0, 0);
      return events_.GetAlarmCount() > 0;
    }));
  }
  std::vector<char> Idnos() const { return shelltest::SimIdnos(login_.GetFleet()); }
  // The alarms raised to open the way have all come.
  void WaitUntilQuiet() {
    int seen = -1;
    while (seen != main_.dispatched) {
      seen = main_.dispatched;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      main_.SendMessage(kKickIdle, 0, 0);
      qt::PumpUntilIdle();
    }
  }

  qt::SimLogin login_{"alarm-intake", 3, 29};
  shelltest::EnglishTexts english_;
  std::string error_;
  std::vector<CVehicleBase*> vehicles_;
  CountingMainWindow main_;
  CDlgPaneEvent events_;
};

// A new user's settings: the vehicle-alarm subscription beside the running
// state, the sample plug-in of the program folder. Its emergency alarm
// (type 2) is listed; a type no plug-in serves is not.
TEST_F(AlarmIntakeSimTest, AnAlarmFromTheSimIsListedInTheEventPane) {
  const SamplePlugin plugin;
  events_.SelectTab(CDlgPaneEvent::LIST_ALARM);
  SubscribeUntilAlarmsCome(plugin);
  CSubVehiAlarm::GetInstance()->Stop();
  for (int n = 0; n < events_.GetAlarmCount(); ++n) EXPECT_EQ(2, events_.GetAlarm(n)->sAlarmType) << n;

  CXListCtrl& list = events_.GetList(CDlgPaneEvent::LIST_ALARM);
  ASSERT_TRUE(PumpUntil([&] { return list.GetItemCount() == events_.GetAlarmCount(); })) << "refreshed by its timer";
  EXPECT_EQ(vehicles_[1]->GetName(), list.GetItemText(0, 0));
  EXPECT_EQ(L"Emergency alarm", list.GetItemText(0, 2));
  EXPECT_EQ(L"Warning", list.GetItemText(0, 7));
  EXPECT_FALSE(list.GetItemText(0, 1).IsEmpty()) << "the alarm's time";
  EXPECT_EQ(CDlgPaneEvent::kAttentionColor, events_.GetTabColor(CDlgPaneEvent::LIST_ALARM));
}

// A burst of 10,000 alarms in one go: every one is dispatched, the list keeps
// the 512 newest, and it is brought up to date by its timer.
TEST_F(AlarmIntakeSimTest, ABurstOfTenThousandAlarmsLosesNone) {
  const SamplePlugin plugin;
  events_.SelectTab(CDlgPaneEvent::LIST_ALARM);
  SubscribeUntilAlarmsCome(plugin);
  WaitUntilQuiet();
  events_.ClearAlarms();
  qt::PumpUntilIdle();
  main_.dispatched = 0;
  constexpr int kBurst = 10000;
  EXPECT_EQ(kBurst, login_.Sim().AlarmBurst(kBurst, 2));
  const bool all = PumpUntil([&] {
    main_.SendMessage(kKickIdle, 0, 0);
    return main_.dispatched >= kBurst;
  });
  CSubVehiAlarm::GetInstance()->Stop();
  ASSERT_TRUE(all) << main_.dispatched << " of " << kBurst;
  EXPECT_EQ(kBurst, main_.dispatched);
  EXPECT_EQ(CDlgPaneEvent::kMaxRows, events_.GetAlarmCount());
  CXListCtrl& list = events_.GetList(CDlgPaneEvent::LIST_ALARM);
  EXPECT_TRUE(PumpUntil([&] { return list.GetItemCount() == CDlgPaneEvent::kMaxRows; }));
}

// The sim's recorders now and then report a faulty storage medium; the
// status bar counts those vehicles as in alarm.
TEST_F(AlarmIntakeSimTest, AVehicleWhoseStorageFailsIsCountedInAlarm) {
  std::map<int, CDevBase*> devices;
  for (CVehicleBase* vehicle : vehicles_) devices[vehicle->GetMainDevice()->GetDevId()] = vehicle->GetMainDevice();
  CVehicleRunning* running = CVehicleRunning::GetInstance();
  running->Start();
  running->AddDevices(devices);
  running->UpdateDeviceList();
  // A vehicle counts when it is online and its alarm text is not empty.
  auto inAlarm = [](CVehicleBase* vehicle) {
    CString text;
    return vehicle->CheckStateAlarms(1, &text, 0) != 0 && !text.IsEmpty();
  };
  // The network thread writes the record meanwhile: read a copy.
  auto gpsTime = [](CVehicleBase* vehicle) {
    _GPSVehicleState state;
    vehicle->CopyGpsState(state);
    return state.Gps.Time.value;
  };
  std::vector<uint32_t> firstTimes;
  for (CVehicleBase* vehicle : vehicles_) firstTimes.push_back(gpsTime(vehicle));
  bool normalSeen = false;
  int before = 0, total = 0, online = 0, offlineTooLong = 0, alarmed = 0;
  const bool counted = PumpUntil([&] {
    CVMgrVehicle::GetInstance()->GetStatistics(&total, &online, &offlineTooLong, &before, 1);
    login_.Sim().Tick(60);
    for (size_t n = 0; n < vehicles_.size(); ++n) {
      if (gpsTime(vehicles_[n]) == firstTimes[n]) return false;
    }
    int faulty = 0;
    for (CVehicleBase* vehicle : vehicles_) faulty += inAlarm(vehicle) ? 1 : 0;
    normalSeen = normalSeen || faulty < static_cast<int>(vehicles_.size());
    CVMgrVehicle::GetInstance()->GetStatistics(&total, &online, &offlineTooLong, &alarmed, 1);
    // A faulty vehicle in one of its offline spells is not counted: wait for one that is online.
    return faulty > 0 && normalSeen && alarmed > 0;
  });
  running->Stop();
  ASSERT_TRUE(counted) << "no vehicle's storage failed";
  EXPECT_TRUE(normalSeen) << "statuses with a sound medium came too";
  EXPECT_GT(alarmed, 0);
}

// The sim takes a vehicle offline and gives it back: its device's offline and
// online alarms turn its tree item and its monitored row at once, not at the
// next status download minutes later (which this test never runs).
TEST_F(AlarmIntakeSimTest, AVehicleThatGoesOfflineAndBackShowsItInTheTreeAndItsRow) {
  const SamplePlugin plugin;
  CDlgPaneDev tree(&main_);
  ASSERT_TRUE(tree.Create(CDlgPaneDev::IDD, &main_));
  tree.LoadDevInfo();
  SubscribeUntilAlarmsCome(plugin);
  CVehicleBase* vehicle = vehicles_[2];
  const std::string idno = vehicle->GetMainDevice()->GetIdno();
  // Its row shows the online state once a status has come.
  CVehicleRunning* running = CVehicleRunning::GetInstance();
  running->Start();
  running->AddDevices({{vehicle->GetMainDevice()->GetDevId(), vehicle->GetMainDevice()}});
  running->UpdateDeviceList();
  events_.AddVehiRunning(vehicle, 0, 0);
  CXListCtrl& monitored = events_.GetList(CDlgPaneEvent::LIST_MONITOR);
  const auto shows = [&](bool online) {
    const HTREEITEM item = CDevCtrlMgr::GetInstance()->FindTreeItem(&tree.GetTree(), vehicle->GetId());
    int image = -1, selected = -1;
    if (item == nullptr || !tree.GetTree().GetItemImage(item, image, selected)) return false;
    const CString row = monitored.GetItemText(0, 5);
    return (vehicle->IsOnline() != 0) == online && CDevCtrlMgr::IsOfflineImage(image) != online &&
           row.Find(online ? L"(Online)" : L"(Offline)") == 0;
  };
  ASSERT_TRUE(PumpUntil([&] {
    login_.Sim().Tick(1.0);
    return shows(true);
  })) << monitored.GetItemText(0, 5).GetString();

  for (const bool online : {false, true}) {
    ASSERT_TRUE(login_.Sim().SetOnline(idno, online));
    EXPECT_TRUE(PumpUntil([&] {
      main_.SendMessage(kKickIdle, 0, 0);
      return shows(online);
    })) << (online ? "online" : "offline") << ": " << monitored.GetItemText(0, 5).GetString();
  }
  CSubVehiAlarm::GetInstance()->Stop();
  running->Stop();
  events_.DelVehiRunning(vehicle);
  tree.DestroyWindow();
}

// Emergency alarms pop up in the alarm handling window.
class AlarmHandlingSimTest : public AlarmIntakeSimTest {
 protected:
  void SetUp() override {
    AlarmIntakeSimTest::SetUp();
    if (CConfigSelvoINI::GetInstance()->IsShowAlarmDeal() == 0) GTEST_SKIP() << "the handling switch was read as off";
    LoadAppInfo();
    InitAlarmTypeMaps();
    CDlgAlarmDeal::SetAlarmTypeMaps(&g_mapAlarmTypeToBit, &g_mapAlarmBitToType);
    main_.CreateAlarmDealDlg();
  }
  // The server's application information names its web host and port, as
  // the login's loading stage keeps it.
  static void LoadAppInfo() { ASSERT_TRUE(shelltest::LoadSimAppInfo()); }
  void TearDown() override {
    CDlgAlarmDeal::SetAlarmTypeMaps(nullptr, nullptr);
    AlarmIntakeSimTest::TearDown();
  }
  void Confirm(CDlgAlarmDeal* deal) { ASSERT_TRUE(shelltest::ConfirmAtTheSim(deal)) << "no answer from the sim"; }
  // The sim announces its alarm handling address with or without https://.
  void AnnounceHttps(bool https) {
    login_.Sim().Update([https](qorvisim::SimSettings& s) { s.alarmHandleHttps = https; });
    LoadAppInfo();
    const std::string host = CLoginInfo::GetInstance()->GetAppInfo()->szSecondHost;
    ASSERT_EQ(https, host.rfind("https://", 0) == 0) << host;
  }
  void ConfirmAnAlarmAtTheSim();
};

// An emergency alarm from the sim is listed, queued in the handling window
// and confirmed at the sim's web endpoint; the alarm is then handled.
void AlarmHandlingSimTest::ConfirmAnAlarmAtTheSim() {
  const SamplePlugin plugin;
  SubscribeUntilAlarmsCome(plugin);
  CSubVehiAlarm::GetInstance()->Stop();
  CDlgAlarmDeal* deal = main_.GetAlarmDealDlg();
  ASSERT_NE(deal, nullptr);
  EXPECT_TRUE(deal->IsWindowVisible());
  ASSERT_GT(deal->GetCount(), 0);
  deal->SelectAlarm(0);
  const std::string guid = deal->GetEntry(0)->Alarm.szGuid;

  Confirm(deal);
  const std::vector<std::string> handled = login_.Sim().HandledAlarms();
  ASSERT_EQ(1u, handled.size()) << "the primary request reached the sim";
  EXPECT_EQ(guid, handled[0]);
  EXPECT_EQ(CDlgAlarmDeal::FLAG_HANDLED, deal->GetEntry(0)->Alarm.ucHandleFlags);
  EXPECT_NE(std::wstring::npos, std::wstring(deal->GetDetailText().GetString()).find(L"Handled"));
}

TEST_F(AlarmHandlingSimTest, AnAlarmIsConfirmedAtTheSimOverPlainHttp) {
  AnnounceHttps(false);
  ConfirmAnAlarmAtTheSim();
}

// Over TLS the certificate the login pinned is trusted.
TEST_F(AlarmHandlingSimTest, AnAlarmIsConfirmedAtTheSimOverHttps) {
  AnnounceHttps(true);
  ConfirmAnAlarmAtTheSim();
}

// Double-clicking an emergency row brings the handling window up on that
// alarm, not on the newest; an urgent alarm still waiting goes to the window
// instead of the list.
TEST_F(AlarmHandlingSimTest, TheWindowShowsTheChosenRowAndTakesUrgentAlarms) {
  CDlgAlarmDeal* deal = main_.GetAlarmDealDlg();
  auto alarm = [&](size_t vehicle, int type, const char* guid) {
    _GPSVehicleAlarm record{};
    login_.GetFleet().vehicles[vehicle].devices.front().idno.copy(record.szDevIDNO, sizeof(record.szDevIDNO) - 1);
    std::strncpy(record.szGuid, guid, sizeof(record.szGuid) - 1);
    record.sAlarmType = static_cast<int16_t>(type);
    record.AlarmTime.SetYear(2026);
    record.AlarmTime.SetMonth(1);
    record.AlarmTime.SetDay(2);
    return record;
  };
  const _GPSVehicleAlarm older = alarm(0, 2, "older");
  const _GPSVehicleAlarm newer = alarm(1, 2, "newer");
  events_.AddVehiAlarm(&older, 0);
  events_.AddVehiAlarm(&newer, 0);
  ASSERT_EQ(2, deal->GetCount());

  NMITEMACTIVATE click{};
  click.hdr.hwndFrom = events_.GetList(CDlgPaneEvent::LIST_ALARM).GetSafeHwnd();
  click.hdr.idFrom = CDlgPaneEvent::IDC_LIST_ALARM;
  click.hdr.code = NM_DBLCLK;
  click.iItem = 1;
  events_.SendMessage(WM_NOTIFY, CDlgPaneEvent::IDC_LIST_ALARM, reinterpret_cast<LPARAM>(&click));
  EXPECT_TRUE(deal->IsWindowVisible());
  ASSERT_EQ(1, deal->GetCurrentIndex());
  EXPECT_STREQ("older", deal->GetEntry(1)->Alarm.szGuid);

  const int listed = events_.GetAlarmCount();
  const _GPSVehicleAlarm urgent = alarm(0, 52, "urgent");
  events_.AddVehiAlarm(&urgent, 0);
  EXPECT_EQ(listed, events_.GetAlarmCount());
  ASSERT_EQ(3, deal->GetCount());
  EXPECT_STREQ("urgent", deal->GetEntry(0)->Alarm.szGuid);
}

// An urgent alarm waiting for handling is not listed: the handling window
// comes up with it, though the pop-up types name only the emergency alarm.
TEST_F(AlarmHandlingSimTest, AnUrgentAlarmBringsUpTheHandlingWindow) {
  const SamplePlugin plugin;
  CDlgAlarmDeal* deal = main_.GetAlarmDealDlg();
  deal->ShowWindow(SW_HIDE);
  const int listed = events_.GetAlarmCount();
  _GPSVehicleAlarm urgent{};
  login_.GetFleet().vehicles[2].devices.front().idno.copy(urgent.szDevIDNO, sizeof(urgent.szDevIDNO) - 1);
  std::strncpy(urgent.szGuid, "urgent-52", sizeof(urgent.szGuid) - 1);
  urgent.sAlarmType = 52;
  urgent.AlarmTime.SetYear(2026);
  urgent.AlarmTime.SetMonth(1);
  urgent.AlarmTime.SetDay(3);
  events_.AddVehiAlarm(&urgent, 0);
  EXPECT_TRUE(deal->IsWindowVisible());
  ASSERT_EQ(1, deal->GetCount());
  EXPECT_STREQ("urgent-52", deal->GetEntry(0)->Alarm.szGuid);
  EXPECT_NE(std::wstring::npos, std::wstring(deal->GetDetailText().GetString()).find(L"Urgent alarm"))
      << deal->GetDetailText().GetString();
  EXPECT_EQ(listed, events_.GetAlarmCount());
}

// A refusal from the sim leaves the alarm unhandled and reports the failure.
TEST_F(AlarmHandlingSimTest, ARefusedConfirmationLeavesTheAlarmOpen) {
  const SamplePlugin plugin;
  login_.Sim().Update([](qorvisim::SimSettings& s) { s.alarmHandleResult = 3; });
  SubscribeUntilAlarmsCome(plugin);
  CSubVehiAlarm::GetInstance()->Stop();
  CDlgAlarmDeal* deal = main_.GetAlarmDealDlg();
  ASSERT_GT(deal->GetCount(), 0);
  deal->SelectAlarm(0);
  Confirm(deal);
  EXPECT_TRUE(login_.Sim().HandledAlarms().empty());
  EXPECT_EQ(0, deal->GetEntry(0)->Alarm.ucHandleFlags);
}

}  // namespace
