// The main window's answer to the library's session reports after login: a
// lost server is shown (event row, status bar, vehicles offline once a
// status period has passed) and cleared on reconnection, a renewed session
// renews the vehicle-alarm subscription, a refused certificate is told once,
// and every code that ends the session closes the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "DlgBottom.h"
#include "DlgPaneEvent.h"
#include "DevBase.h"
#include "DevGroup.h"
#include "DlgPaneDev.h"
#include "VMgrVehicle.h"
#include "DlgRealBottom.h"
#include "DlgTopTag.h"
#include "ConfigSelvoINI.h"
#include "LayoutMgr.h"
#include "SvrVersion.h"
#include "Language.h"
#include "MgrVehicleStatus.h"
#include "ShellTestSupport.h"
#include "TrakonDlg.h"
#include "VehicleBase.h"
#include "jobhive.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

class CSessionMainWindow : public shelltest::CCloseCounting<CTrakonDlg> {
 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    JOBHIVE_InitialzieMainThreadJobHive(GetSafeHwnd());
    CreatePanes();
    MarkReady();
    return TRUE;
  }

 public:
  void RunAfterLogin() { SetupAfterLogin(); }
};

class SessionStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    wiroxhook::SetLoginInfo(7, 1, "session-A", "admin");
    // The status bar counts the fleet on the worker pool as the clock moves.
    JOBHIVE_InitialzieWorkThreadJobHive(1);
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    main_.AddSessionEvent(TRUE);
    vehicle_ = qt::AddFleetVehicle("Lost-1", {.online = 1});
  }

  void TearDown() override {
    qt::PumpUntilIdle();
    main_.DestroyWindow();
    JOBHIVE_UninitialzieWorkThreadJobHive(-1);
    JOBHIVE_UninitialzieMainThreadJobHive();
    qt::PumpUntilIdle();
  }

  // As the library's thread hands a report over.
  void Report(int code, const std::string& data = std::string()) {
    CTrakonDlg::LoginMsgCallback(code, data.data(), static_cast<int>(data.size()), main_.GetSafeHwnd());
    qt::PumpUntilIdle();
  }
  // A report whose handling shows a modal notice, closed with OK.
  int ReportClosingNotice(int code, const std::string& data = std::string()) {
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    main_.SendMessage(WM_LOGIN_MSG_MAIN, static_cast<WPARAM>(code),
                      reinterpret_cast<LPARAM>(new std::vector<uint8_t>(data.begin(), data.end())));
    qt::PumpUntilIdle();
    return closer.Closed();
  }

  _tagEventInfo NewestRow() { return main_.GetPaneEvent()->GetRow(0); }
  CDlgRealBottom* StatusBar() { return main_.GetBottom()->GetRealBottom(); }

  shelltest::EnglishTexts english_;
  qt::ManualClock clock_;
  CSessionMainWindow main_;
  CVehicleBase* vehicle_ = nullptr;
};

TEST_F(SessionStateTest, ALostServerIsShownAndClearedOnReconnection) {
  ASSERT_NE(main_.GetPaneEvent(), nullptr);
  const CString runTime = StatusBar()->GetRunTimeText();
  Report(WIROX_LOGIN_CONNECTING);
  EXPECT_EQ(NewestRow().nType, 101);
  EXPECT_EQ(NewestRow().nAlarm, 1);
  EXPECT_TRUE(main_.IsServerLost());
  EXPECT_EQ(StatusBar()->GetRunTimeText(), LangText(31051));
  EXPECT_FALSE(LangText(31051).IsEmpty());
  EXPECT_TRUE(vehicle_->IsOnline()) << "offline before a status period has passed";

  const int alarms = main_.GetPaneEvent()->GetAlarmCount();
  clock_.Advance(CMgrVehicleStatus::STATUS_ELAPSE_MS);
  qt::PumpUntilIdle();
  EXPECT_FALSE(vehicle_->IsOnline());
  // The marking is one system event; no device's row pushes the alarms away.
  EXPECT_EQ(NewestRow().nType, 101);
  EXPECT_NE(NewestRow().strText.Find(L" devices shown offline until the server is back"), -1)
      << NewestRow().strText.GetString();
  EXPECT_EQ(alarms, main_.GetPaneEvent()->GetAlarmCount());

  Report(WIROX_LOGIN_SUCCESS);
  EXPECT_EQ(NewestRow().nType, 102);
  const _tagEventInfo restored = main_.GetPaneEvent()->GetRow(1);
  EXPECT_NE(restored.strText.Find(L" devices shown online again"), -1) << restored.strText.GetString();
  EXPECT_EQ(alarms, main_.GetPaneEvent()->GetAlarmCount());
  EXPECT_FALSE(main_.IsServerLost());
  EXPECT_EQ(StatusBar()->GetRunTimeText().Left(4), runTime.Left(4));
  EXPECT_TRUE(vehicle_->IsOnline());
  EXPECT_EQ(main_.closes, 0);
}

TEST_F(SessionStateTest, AReconnectionBeforeAStatusPeriodLeavesTheFleetAlone) {
  Report(WIROX_LOGIN_CONNECTING);
  clock_.Advance(CMgrVehicleStatus::STATUS_ELAPSE_MS / 2);
  Report(WIROX_LOGIN_SUCCESS);
  clock_.Advance(CMgrVehicleStatus::STATUS_ELAPSE_MS);
  qt::PumpUntilIdle();
  EXPECT_TRUE(vehicle_->IsOnline());
  EXPECT_FALSE(main_.IsServerLost());
}

TEST_F(SessionStateTest, ANewSessionRenewsOnlyTheVehicleAlarmSubscription) {
  Report(WIROX_LOGIN_CONNECTING);
  wiroxhook::ClearCalls();
  Report(WIROX_LOGIN_SUCCESS);  // the same session: nothing renewed
  auto renewals = [] {
    std::vector<std::string> calls = wiroxhook::Calls();
    return std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.rfind("WIROX_VA", 0) == 0 || call.rfind("WIROX_VS", 0) == 0 || call.rfind("WIROX_Json", 0) == 0;
    });
  };
  EXPECT_EQ(renewals(), 0);

  Report(WIROX_LOGIN_CONNECTING);
  wiroxhook::SetLoginInfo(7, 1, "session-B", "admin");
  wiroxhook::ClearCalls();
  Report(WIROX_LOGIN_SUCCESS);
  EXPECT_EQ(main_.GetSession(), "session-B");
  std::vector<std::string> calls = wiroxhook::Calls();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("WIROX_VA", 0) == 0; }))
      << "the vehicle-alarm subscription is renewed";
  EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("WIROX_VS", 0) == 0; }))
      << "the status channel stays as it is";
}

// Told without a modal notice: one would hold up the main window's loop, and
// with it the queued tasks that bring status and alarms, until closed.
TEST_F(SessionStateTest, ARefusedCertificateIsToldOnceWithItsFingerprint) {
  const std::string fingerprint(64, 'c');
  Report(WIROX_LOGIN_CONNECTING);
  // Disabled, the main window is no dialog the closer may end: only a notice could be.
  main_.EnableWindow(FALSE);
  EXPECT_EQ(ReportClosingNotice(WIROX_LOGIN_NET_FAILED, fingerprint), 0) << "no modal notice";
  main_.EnableWindow(TRUE);
  EXPECT_NE(NewestRow().strText.Find(CString(fingerprint.c_str())), -1) << CStringA(NewestRow().strText).GetString();
  EXPECT_FALSE(vehicle_->IsOnline());
  EXPECT_EQ(StatusBar()->GetRunTimeText(), LangText(31054)) << "the status bar says the client keeps trying";
  EXPECT_EQ(main_.closes, 0);

  // The pinned server answers again.
  Report(WIROX_LOGIN_SUCCESS);
  EXPECT_FALSE(main_.IsServerLost());
  EXPECT_TRUE(vehicle_->IsOnline());
}

// Only the codes of a session the server ended close the window; the others
// (login refusals, network states) leave it as it is.
TEST_F(SessionStateTest, EveryCodeThatEndsTheSessionClosesTheWindow) {
  struct Case {
    int code;
    bool ends;
  } cases[] = {{6, true},   {7, true},   {8, true},   {9, true},   {11, true},  {12, true},
               {3, false},  {4, false},  {5, false},  {10, false}, {13, false}, {14, false},
               {15, false}, {1, false},  {16, false}, {17, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const int before = main_.closes;
    EXPECT_EQ(ReportClosingNotice(c.code), c.ends ? 1 : 0);
    EXPECT_EQ(main_.closes > before, c.ends);
  }
}

// Every vehicle is ticked, as an operator watching the whole fleet has it:
// the tree's root, the status bar and the event pane's legend then count the
// same vehicles, and must tell the same online number after each step of a
// loss, its time-out and the reconnection.
TEST_F(SessionStateTest, TheTreeTheStatusBarAndTheEventLegendAgreeThroughALoss) {
  const int group = qt::AddFleetGroup(0, "!Counted Co")->GetInfo()->nID;
  CVehicleBase* const newerKind = qt::AddFleetVehicle("Counted-7", {.groupId = group, .online = 1, .devType = 7});
  CVehicleBase* const firstKind = qt::AddFleetVehicle("Counted-1", {.groupId = group, .online = 1});
  qt::AddFleetVehicle("Counted-off", {.groupId = group, .online = 0});
  CDlgPaneEvent* events = main_.GetPaneEvent();
  CDlgPaneDev* tree = CDlgPaneDev::GetInstance();
  ASSERT_NE(events, nullptr);
  ASSERT_NE(tree, nullptr);
  std::vector<CVehicleBase*> fleet;
  CVMgrVehicle::GetInstance()->CopyFiltered(fleet, 0x11, 0x1111 | FILTER_TYPE_ABOVE_4, 0x111);
  for (CVehicleBase* vehicle : fleet) {
    if (vehicle->GetMonitorEntry() == nullptr) events->AddVehiRunning(vehicle, 0, 0);
  }
  tree->LoadDevInfo();
  tree->RefreshOnlineCounts();

  const auto expectAgreement = [&](const char* step, int online) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(qt::PumpUntil([events] { return !events->IsCountRunning(); }));
    CString bar;
    bar.Format(L"%s:%d /", LangText(39065).GetString(), online);
    EXPECT_EQ(tree->GetRootOnlineCount(), online);
    EXPECT_NE(StatusBar()->GetTotalsText().Find(bar), -1) << CStringA(StatusBar()->GetTotalsText()).GetString();
    EXPECT_EQ(events->GetCounts().nOnline, online);
  };
  int online = 0;
  for (CVehicleBase* vehicle : fleet) online += vehicle->IsOnline() != 0 ? 1 : 0;
  ASSERT_GE(online, 3);
  expectAgreement("loaded", online);

  Report(WIROX_LOGIN_CONNECTING);
  expectAgreement("lost", online);
  clock_.Advance(CMgrVehicleStatus::STATUS_ELAPSE_MS);
  qt::PumpUntilIdle();
  int left = 0;
  for (CVehicleBase* vehicle : fleet) left += vehicle->IsOnline() != 0 ? 1 : 0;
  for (CVehicleBase* counted : {newerKind, firstKind}) {
    EXPECT_FALSE(counted->IsOnline()) << CStringA(counted->GetName()).GetString();
  }
  expectAgreement("timed out", left);
  Report(WIROX_LOGIN_SUCCESS);
  expectAgreement("reconnected", online);

  for (CVehicleBase* vehicle : fleet) events->DelVehiRunning(vehicle);
}

// A vehicle information change once the window is ready: a server that sends
// vehicles and devices together gets the change into the main device's
// record, and a monitored vehicle is listed again; before the window is ready
// the change is dropped.
TEST_F(SessionStateTest, AVehicleInfoChangeReachesTheMainDeviceAndTheMonitoredList) {
  CSvrVersion::Set(1);
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  ASSERT_NE(events, nullptr);
  ASSERT_EQ(1, events->AddVehiRunning(vehicle_, 0, 0));
  ASSERT_NE(vehicle_->GetMonitorEntry(), nullptr);
  CDevBase* device = vehicle_->GetMainDevice();
  ASSERT_NE(device, nullptr);
  const int deviceId = device->GetDevInfo()->nID;

  _GPSVehicleInfoChange change{};
  change.nID = vehicle_->GetId();
  std::strncpy(change.szIDNO, vehicle_->GetIdno(), sizeof(change.szIDNO) - 1);
  std::strcpy(change.szName, "Renamed-1");
  change.nDevType = 1;
  shelltest::CBareMainWindow notReady;
  ASSERT_TRUE(notReady.Create(CTrakonDlg::IDD));
  notReady.OnVehicleInfoChanged(&change);
  EXPECT_EQ(CString(L"Lost-1"), vehicle_->GetName());
  notReady.DestroyWindow();

  main_.OnVehicleInfoChanged(&change);
  EXPECT_EQ(CString(L"Renamed-1"), vehicle_->GetName());
  EXPECT_STREQ("Renamed-1", device->GetDevInfo()->szVehiIDNO);
  EXPECT_EQ(deviceId, device->GetDevInfo()->nID);
  EXPECT_NE(vehicle_->GetMonitorEntry(), nullptr) << "still monitored";
  events->DelVehiRunning(vehicle_);
}

// The bars are made before the loader reads the stored layout; after login
// the one that shows the tabs (the side bar under the default template)
// highlights the page the window shows.
TEST_F(SessionStateTest, TheTabBarHighlightsTheStoredLayoutAfterLogin) {
  const int stored = CConfigSelvoINI::GetInstance()->GetLayout();
  CConfigSelvoINI::GetInstance()->SetLayout(2);
  tagClientFuncFlags everything;
  std::memset(everything.flags, 1, sizeof(everything.flags));
  everything.flags[11] = everything.flags[12] = 0;
  CLayoutMgr::GetInstance()->SetClientFuncFlags(everything);
  ASSERT_EQ(CLayoutMgr::GetInstance()->GetLayout(), 2);
  main_.RunAfterLogin();
  qt::PumpUntilIdle();
  CDlgTopTag* bar = main_.GetSideBar() != nullptr ? main_.GetSideBar() : main_.GetTopTag();
  EXPECT_TRUE(static_cast<CCxButton*>(bar->GetDlgItem(CDlgTopTag::IDC_TAB_VIDEO))->IsLatched());
  EXPECT_FALSE(static_cast<CCxButton*>(bar->GetDlgItem(CDlgTopTag::IDC_TAB_MAP))->IsLatched());
  CConfigSelvoINI::GetInstance()->SetLayout(stored);
}

}  // namespace
