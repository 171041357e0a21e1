/*
 * Drives the event pane through its calls, its window messages and a clock moved by hand, and
 * checks what it lists, selects and lets go of. System events travel as rows taken from a shared
 * pool, posted to the window and given back when they drop out of the list. Vehicle refreshes wait
 * as a main-thread task until the main window receives the idle message 0x036A. Alarms are copied
 * on arrival, while the list on screen follows by timer, so tests advance the clock and then pump
 * messages. The first fixture has a bare pane, the second one reloads it so that its tabs and
 * lists can be looked at.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DlgPaneEvent.h"
#include "GPSAddreeParseManager.h"
#include "EventPaneFixture.h"
#include "TransparentStatic.h"
#include "GpsRecords.h"
#include "XTPExcelTabCtrl.h"
#include "jobhive.h"
#include "xVirtualAlarmData.h"
#include "qt/Pump.h"
#include "qt/SilentGeocoder.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

using eventtest::AddVehicle;

namespace {

// A pane that is created but not reloaded, enough for the tests of its data. The row pool is
// reached through the class and not through the pane, so tests compare its counts with a starting
// value instead of expecting zero.
class DlgPaneEventTest : public EventPaneFixture {
 protected:
  void SetUp() override {
    EventPaneFixture::SetUp();
    pane_ = std::make_unique<CDlgPaneEvent>(&main_);
    ASSERT_TRUE(pane_->Create(CDlgPaneEvent::IDD, &main_));
  }
  void TearDown() override {
    // Some tests destroy the window themselves to see what the pane gives back, so it may already
    // be gone here.
    if (pane_->GetSafeHwnd()) pane_->DestroyWindow();
    pane_.reset();
    EventPaneFixture::TearDown();
  }
  // Takes a row from the pool and posts its pointer; from then on the row belongs to the message
  // and must not be touched here. A failed ASSERT leaves this helper, not the test that called it.
  void PostRow(const CString& text) {
    _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
    ASSERT_NE(nullptr, row);
    row->strText = text;
    ASSERT_TRUE(::PostMessageW(pane_->GetSafeHwnd(), WM_PANE_EVENT_ADD, reinterpret_cast<WPARAM>(row), 0));
  }
  // Rows in use: those listed, those in a queued message and those a test holds.
  static int RowsOutsideThePool() {
    return CDlgPaneEvent::EventPool().GetCount() - CDlgPaneEvent::EventPool().GetFreeCount();
  }

  std::unique_ptr<CDlgPaneEvent> pane_;
};

// A row both listed and free would be handed to the next writer: taking
// every free row and writing into it must leave the listed texts alone.
TEST_F(DlgPaneEventTest, PostedRowsAreListedOnceAndTheOldestGoBackToThePool) {
  const int outside = RowsOutsideThePool();
  // Nothing is pumped inside the loop, so all 515 rows are out of the pool at the same time before
  // the first one is listed.
  for (int n = 0; n < CDlgPaneEvent::kMaxRows + 3; ++n) PostRow(L"row " + CString(std::to_wstring(n).c_str()));
  qt::PumpUntilIdle();
  ASSERT_EQ(CDlgPaneEvent::kMaxRows, pane_->GetRowCount());
  EXPECT_EQ(outside + CDlgPaneEvent::kMaxRows, RowsOutsideThePool());
  std::vector<_tagEventInfo*> taken;
  // Empties the pool and overwrites what it hands out, so a row that was freed while still listed
  // would show up as "reused" below.
  while (CDlgPaneEvent::EventPool().GetFreeCount() > 0) {
    taken.push_back(CDlgPaneEvent::EventPool().Get());
    taken.back()->strText = L"reused";
  }
  // kMaxRows is 512, so the rows are numbered 0 to 514. Rows 0, 1 and 2 fell out, which leaves 514
  // on top and 3 at the end.
  EXPECT_EQ(CString(L"row 514"), pane_->GetRow(0).strText);
  EXPECT_EQ(CString(L"row 3"), pane_->GetRow(CDlgPaneEvent::kMaxRows - 1).strText);
  for (int n = 0; n < pane_->GetRowCount(); ++n) ASSERT_NE(CString(L"reused"), pane_->GetRow(n).strText) << n;
  // Gives the rows back, so later tests find the shared pool stocked.
  for (_tagEventInfo* row : taken) CDlgPaneEvent::EventPool().Release(row);
}

TEST_F(DlgPaneEventTest, RowsStillQueuedWhenThePaneGoesAreReturned) {
  const int outside = RowsOutsideThePool();
  PostRow(L"late 1");
  PostRow(L"late 2");
  // The two messages are still queued and hold the only pointers to their rows. If the window went
  // without collecting them, the rows would be missing from the pool for good.
  pane_->DestroyWindow();
  qt::PumpUntilIdle();
  EXPECT_EQ(outside, RowsOutsideThePool());
}

TEST_F(DlgPaneEventTest, AMonitoredVehicleCarriesItsRecordUntilItIsRemoved) {
  CVehicleBase* vehicle = AddVehicle("Monitored");
  EXPECT_EQ(0, pane_->DelVehiRunning(vehicle)) << "not monitored";
  EXPECT_EQ(1, pane_->AddVehiRunning(vehicle, 1, 1));
  // Adding a monitored vehicle again also answers 1, but must not make a second entry: the count
  // below stays at one.
  EXPECT_EQ(1, pane_->AddVehiRunning(vehicle, 1, 1));
  EXPECT_EQ(1, pane_->GetMonitorCount());
  ASSERT_NE(nullptr, vehicle->GetMonitorEntry());
  pane_->SelectVehicle(vehicle->GetId());
  EXPECT_EQ(vehicle->GetId(), pane_->GetSelectedVehicleId());
  EXPECT_EQ(1, pane_->DelVehiRunning(vehicle));
  EXPECT_EQ(nullptr, vehicle->GetMonitorEntry());
  EXPECT_EQ(-1, pane_->GetSelectedVehicleId()) << "removing the selected vehicle clears the selection";
  EXPECT_EQ(1, pane_->AddVehiRunning(vehicle, 1, 1)) << "a removed vehicle can be added again";
  EXPECT_TRUE(pane_->IsMonitored(vehicle->GetId()));
  // The vehicle is monitored again at this point, and it outlives the window. An entry left on it
  // would refer to a pane that is gone.
  pane_->DestroyWindow();
  EXPECT_EQ(nullptr, vehicle->GetMonitorEntry()) << "the pane lets go of its vehicles when it goes";
}

// PostUpdateVehicle answers 1 when it queues a refresh and 0 when the vehicle is not monitored or
// already has one waiting. That answer is how these tests see whether a refresh has run.
TEST_F(DlgPaneEventTest, PushesForOneVehicleQueueOneRefreshAtATime) {
  CVehicleBase* watched = AddVehicle("Watched");
  CVehicleBase* other = AddVehicle("Other");
  pane_->AddVehiRunning(watched, 0, 0);
  EXPECT_EQ(0, CDlgPaneEvent::PostUpdateVehicle(other)) << "not monitored";
  EXPECT_EQ(1, CDlgPaneEvent::PostUpdateVehicle(watched));
  EXPECT_EQ(0, CDlgPaneEvent::PostUpdateVehicle(watched)) << "one is already waiting";
  // Read while no refresh is pending, then compared after the next post: queueing for the pane
  // must not change the state kept on the vehicle.
  const int state = watched->GetUpdateState();
  // The idle message makes the main window run its waiting tasks, which frees the vehicle for the
  // next post.
  main_.SendMessage(0x036A, 0, 0);
  qt::PumpUntilIdle();
  EXPECT_EQ(1, CDlgPaneEvent::PostUpdateVehicle(watched)) << "the first has run";
  EXPECT_EQ(state, watched->GetUpdateState()) << "the device tree's refresh state is its own";
  // Runs the refresh posted last, so that no task is left waiting when the test ends.
  main_.SendMessage(0x036A, 0, 0);
}

int MainThreadTasks() {
  int count = 0;
  JOBHIVE_GetMainThreadTaskCount(&count);
  return count;
}

// A fleet that reports at once must not fill the pool's backlog (the
// reporting thread would then wait on the UI thread for every vehicle),
// and every row must still be refreshed by the idle runs.
TEST_F(DlgPaneEventTest, AFleetReportingAtOnceIsOneTaskThatRefreshesEveryRow) {
  std::vector<CVehicleBase*> fleet;
  for (int n = 0; n < 300; ++n) {
    fleet.push_back(AddVehicle(("Fleet " + std::to_string(n)).c_str()));
    pane_->AddVehiRunning(fleet.back(), 0, 0);
  }
  // Adding 300 vehicles may leave work behind, so it is run off first and the task count below
  // starts from a settled value.
  qt::PumpUntilIdle();
  main_.SendMessage(0x036A, 0, 0);
  const int before = MainThreadTasks();
  for (CVehicleBase* vehicle : fleet) ASSERT_EQ(1, CDlgPaneEvent::PostUpdateVehicle(vehicle));
  // The first vehicle queues the task and the other 299 join it, so the count grows by one and not
  // by 300.
  EXPECT_EQ(before + 1, MainThreadTasks());
  for (CVehicleBase* vehicle : fleet) ASSERT_EQ(0, CDlgPaneEvent::PostUpdateVehicle(vehicle)) << "still waiting";
  main_.SendMessage(0x036A, 0, 0);
  qt::PumpUntilIdle();
  EXPECT_EQ(before, MainThreadTasks());
  // A vehicle takes a new refresh only after its last one ran, so 1 for each of them shows that
  // none was skipped.
  for (CVehicleBase* vehicle : fleet) EXPECT_EQ(1, CDlgPaneEvent::PostUpdateVehicle(vehicle)) << "refreshed";
  main_.SendMessage(0x036A, 0, 0);
}

// The pool releases its tasks unrun when it is let go; the refreshes they
// carried go too, and the next report must queue a task again.
TEST_F(DlgPaneEventTest, RefreshesDroppedWithTheirTaskDoNotBlockTheNextReport) {
  CVehicleBase* vehicle = AddVehicle("Dropped");
  pane_->AddVehiRunning(vehicle, 0, 0);
  qt::PumpUntilIdle();
  main_.SendMessage(0x036A, 0, 0);
  ASSERT_EQ(1, CDlgPaneEvent::PostUpdateVehicle(vehicle));
  // Shutting the hive down discards the waiting task without running it. It is started again at
  // once on the same window, since the checks below need it.
  JOBHIVE_UninitialzieMainThreadJobHive();
  JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
  // Answers 1 only if the waiting mark went away with the task. A mark left behind would give 0
  // here and keep this vehicle from being refreshed again.
  EXPECT_EQ(1, CDlgPaneEvent::PostUpdateVehicle(vehicle));
  EXPECT_EQ(1, MainThreadTasks());
  main_.SendMessage(0x036A, 0, 0);
  EXPECT_EQ(0, MainThreadTasks());
}

// One record is changed and passed in again on each turn, so the different numbers read back show
// that the pane keeps copies and not the pointer.
TEST_F(DlgPaneEventTest, AlarmsAreCopiedNewestFirstAndTheListIsBounded) {
  CVehicleBase* vehicle = AddVehicle("Alarmed");
  _GPSVehicleAlarm alarm = {};
  strncpy(alarm.szDevIDNO, vehicle->GetIdno(), sizeof(alarm.szDevIDNO) - 1);
  // Adds 513 alarms numbered 0 to 512. Number 0 falls out, so 512 is on top and 1 is last.
  for (int n = 0; n <= CDlgPaneEvent::kMaxRows; ++n) {
    alarm.sAlarmInfo = static_cast<int16_t>(n);
    pane_->AddVehiAlarm(&alarm, 0);
  }
  ASSERT_EQ(CDlgPaneEvent::kMaxRows, pane_->GetAlarmCount());
  EXPECT_EQ(CDlgPaneEvent::kMaxRows, pane_->GetAlarm(0)->sAlarmInfo);
  EXPECT_EQ(1, pane_->GetAlarm(CDlgPaneEvent::kMaxRows - 1)->sAlarmInfo);
  pane_->AddVehiRunning(vehicle, 0, 0);
  // Puts the full automatic-selection gap between the alarms above and the flagged one, so the
  // selection is not held back by that time limit.
  clock_->Advance(CDlgPaneEvent::kAutoSelectGapMs);
  pane_->AddVehiAlarm(&alarm, 1);
  EXPECT_EQ(vehicle->GetId(), pane_->GetSelectedVehicleId()) << "a flagged alarm selects its vehicle";
}

// The pane as the client-area container makes it: reloaded, with its tabs.
class ReloadedEventPaneTest : public DlgPaneEventTest {
 protected:
  // Size and visibility matter here: the tests ask which rows fit on a page, which are on view and
  // what the visible page requests. The vehicle is added last, as the device that AlarmOf reports
  // for.
  void SetUp() override {
    DlgPaneEventTest::SetUp();
    pane_->MoveWindow(0, 0, 900, 260);
    pane_->SendMessage(WM_PANE_EVENT_RELOAD);
    main_.ShowWindow(SW_SHOW);
    pane_->ShowWindow(SW_SHOW);
    vehicle_ = AddVehicle("Listed");
  }
  // An alarm of the listed vehicle at 09:05. Seconds, position and GUID stay zero, and a test that
  // needs them sets them itself.
  _GPSVehicleAlarm AlarmOf(int16_t type) const {
    _GPSVehicleAlarm alarm = {};
    strncpy(alarm.szDevIDNO, vehicle_->GetIdno(), sizeof(alarm.szDevIDNO) - 1);
    alarm.sAlarmType = type;
    alarm.AlarmTime.SetYear(2026);
    alarm.AlarmTime.SetMonth(12);
    alarm.AlarmTime.SetDay(15);
    alarm.AlarmTime.SetHour(9);
    alarm.AlarmTime.SetMinute(5);
    return alarm;
  }
  CXListCtrl& AlarmList() { return pane_->GetList(CDlgPaneEvent::LIST_ALARM); }

  CVehicleBase* vehicle_ = nullptr;
};

TEST_F(ReloadedEventPaneTest, TheTabsFollowTheListsAndStartOnTheSystemEvents) {
  ASSERT_NE(nullptr, pane_->GetTabCtrl());
  EXPECT_EQ(pane_->GetTabOf(CDlgPaneEvent::LIST_EVENT), pane_->GetTabCtrl()->GetCurSel());
  // The order of the tabs is alarms, system events, snapshots. A list that is switched off has no
  // tab and answers -1.
  EXPECT_LT(pane_->GetTabOf(CDlgPaneEvent::LIST_ALARM), pane_->GetTabOf(CDlgPaneEvent::LIST_EVENT));
  EXPECT_LT(pane_->GetTabOf(CDlgPaneEvent::LIST_EVENT), pane_->GetTabOf(CDlgPaneEvent::LIST_SNAPSHOT));
  EXPECT_EQ(-1, pane_->GetTabOf(CDlgPaneEvent::LIST_OBD)) << "the OBD list is off";
  EXPECT_EQ(1, pane_->SendMessage(WM_PANE_EVENT_RELOAD)) << "a second reload keeps the tabs";
}

TEST_F(ReloadedEventPaneTest, TheLegendLabelsAreBoundWithTheirColours) {
  const struct {
    int id;
    COLORREF colour;
  } labels[] = {{1350, RGB(0, 0, 0)}, {1352, RGB(0, 0x99, 0)}, {1353, RGB(0xFF, 0, 0)}, {1354, RGB(0, 0, 0)},
                {1355, RGB(0xED, 0x23, 0xEB)}};
  for (const auto& each : labels) {
    SCOPED_TRACE(each.id);
    // The cast gives null unless the control was bound to a CTransparentStatic object, so this
    // checks the binding before the colour.
    auto* label = dynamic_cast<CTransparentStatic*>(pane_->GetDlgItem(each.id));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(each.colour, label->GetTextColor());
  }
  CString total;
  pane_->GetDlgItemText(1350, total);
  EXPECT_EQ(LangText(10025), total);
}

// A new alarm turns the alarm tab red; looking at the tab takes the colour
// away; the list is brought up to date at most every 500 ms.
TEST_F(ReloadedEventPaneTest, ANewAlarmMarksItsTabAndTheListCatchesUpByTimer) {
  const COLORREF normal = pane_->GetTabColor(CDlgPaneEvent::LIST_ALARM);
  const _GPSVehicleAlarm alarm = AlarmOf(11);
  pane_->AddVehiAlarm(&alarm, 0);
  EXPECT_EQ(CDlgPaneEvent::kAttentionColor, pane_->GetTabColor(CDlgPaneEvent::LIST_ALARM));
  // Moves past the 500 ms limit, so opening the tab may fill the list at once.
  clock_->Advance(1000);
  pane_->SelectTab(CDlgPaneEvent::LIST_ALARM);
  EXPECT_EQ(normal, pane_->GetTabColor(CDlgPaneEvent::LIST_ALARM));
  EXPECT_EQ(1, AlarmList().GetItemCount());

  // Three alarms in quick succession are stored but not drawn: the list still shows one row until
  // the delayed refresh brings it to four.
  for (int n = 0; n < 3; ++n) pane_->AddVehiAlarm(&alarm, 0);
  EXPECT_EQ(1, AlarmList().GetItemCount()) << "within 500 ms of the last refresh";
  // Moving the clock makes the timer due; the refresh itself happens when the messages are pumped.
  clock_->Advance(CDlgPaneEvent::kAlarmRefreshDelayMs);
  qt::PumpUntilIdle();
  EXPECT_EQ(4, AlarmList().GetItemCount());

  pane_->ClearAlarms();
  EXPECT_EQ(0, pane_->GetAlarmCount());
  // A null alarm must be ignored: nothing is added, and the tab keeps its normal colour.
  pane_->AddVehiAlarm(nullptr, 0);
  EXPECT_EQ(normal, pane_->GetTabColor(CDlgPaneEvent::LIST_ALARM));
}

TEST_F(ReloadedEventPaneTest, ARowShowsTheAlarmsTextsAndThePositionUntilTheAddressComes) {
  _GPSVehicleAlarm alarm = AlarmOf(11);
  // With this status set the row shows its coordinates: 39909000 millionths of a degree appear as
  // 39.909 in the position column.
  alarm.Gps.nStatus[0] = 1;
  alarm.Gps.nLongitude = 116397000;
  alarm.Gps.nLatitude = 39909000;
  pane_->AddVehiAlarm(&alarm, 0);
  pane_->SelectTab(CDlgPaneEvent::LIST_ALARM);
  ASSERT_EQ(1, AlarmList().GetItemCount());
  EXPECT_EQ(vehicle_->GetName(), AlarmList().GetItemText(0, 0));
  EXPECT_EQ(L"2026-12-15 09:05:00", AlarmList().GetItemText(0, 1));
  EXPECT_NE(-1, AlarmList().GetItemText(0, 3).Find(L"39.909")) << AlarmList().GetItemText(0, 3).GetString();
  EXPECT_EQ(L"Warning", AlarmList().GetItemText(0, 7));
  EXPECT_EQ(L"", AlarmList().GetItemText(0, 6));

  _GPSVehicleAlarm stranger = AlarmOf(11);
  // strncpy fills the rest of the field with zeros, so nothing remains of the IDNO that AlarmOf
  // put there.
  strncpy(stranger.szDevIDNO, "NOBODY-1", sizeof(stranger.szDevIDNO) - 1);
  pane_->AddVehiAlarm(&stranger, 0);
  // Without this step the refresh would fall inside the 500 ms limit and row 0 would still be the
  // first alarm.
  clock_->Advance(1000);
  pane_->RefreshAlarmList();
  EXPECT_EQ(L"NOBODY-1", AlarmList().GetItemText(0, 0)) << "a device of no vehicle shows its IDNO";
  // The record does carry a time, but for an unknown device this cell stays empty.
  EXPECT_EQ(L"", AlarmList().GetItemText(0, 1));
}

// A geocoder that takes the connection and never answers: a drawn row shows
// the position at once, the visible page asks in the background, and a row
// already asked for is not asked again before the retry time.
TEST_F(ReloadedEventPaneTest, AGeocoderThatNeverAnswersHoldsNoRowUp) {
  qt::SilentGeocoder silent;
  ASSERT_TRUE(silent.Listening());
  CGPSAddreeParseManager* geocoder = CGPSAddreeParseManager::GetInstance();
  geocoder->SetMapTypeOverride(1);
  ASSERT_EQ(1, geocoder->OpenGeocoder());
  // Handed to the geocoder, or waiting for room with it while it holds as
  // many as it answers side by side.
  const auto asked = [geocoder] {
    const std::vector<std::string> calls = vuzhook::Calls();
    return geocoder->GetWaitingCount() +
           std::count_if(calls.begin(), calls.end(),
                         [](const std::string& call) { return call.rfind("MAP_GeocoderAddress", 0) == 0; });
  };
  // Counts the calls that wait for an answer. With a geocoder that stays silent, one of these
  // would hold up the drawing of the row, so the count must remain zero throughout.
  const auto waited = [] {
    const std::vector<std::string> calls = vuzhook::Calls();
    return std::count_if(calls.begin(), calls.end(),
                         [](const std::string& call) { return call.rfind("MAP_GetCeoAddress", 0) == 0; });
  };
  vuzhook::ClearCalls();
  _GPSVehicleAlarm alarm = AlarmOf(11);
  alarm.Gps.nStatus[0] = 1;
  alarm.Gps.nLongitude = 116397000;
  alarm.Gps.nLatitude = 39909000;
  pane_->AddVehiAlarm(&alarm, 0);
  pane_->SelectTab(CDlgPaneEvent::LIST_ALARM);
  EXPECT_NE(-1, AlarmList().GetItemText(0, 3).Find(L"39.909")) << "the position while no address came";
  EXPECT_EQ(0, waited()) << "a drawn row never waits for the geocoder";

  struct Step {
    const char* what;
    ULONGLONG after;
    int newlyAsked;
  };
  // The number of new requests per step: first the one alarm on the page, then just the second
  // alarm, since the first was asked for a moment ago. After the retry time both older rows are
  // due again and a third alarm is new, which makes three.
  const Step steps[] = {
      {"the visible page, 3 s after the alarm", CDlgPaneEvent::kAlarmTextsDelayMs, 1},
      {"the next alarm: only its own row", CDlgPaneEvent::kAlarmTextsDelayMs, 1},
      {"after the retry time: both rows again", CDlgPaneEvent::kAlarmAddressRetryMs, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const long before = asked();
    // The first step works on the alarm added before the loop; each later step adds one of its
    // own.
    if (&step != &steps[0]) pane_->AddVehiAlarm(&alarm, 0);
    clock_->Advance(step.after);
    qt::PumpUntilIdle();
    EXPECT_EQ(before + step.newlyAsked, asked());
  }
  EXPECT_EQ(0, waited());
  EXPECT_EQ(L"", pane_->GetAlarmAddress(0));
  // The geocoder is one shared instance, so it is closed and its map type override set back to -1
  // before the next test.
  geocoder->CloseGeocoder();
  geocoder->SetMapTypeOverride(-1);
}

// With Auto scroll off, alarms arriving above keep the chosen row where the
// operator sees it and keep the selection on its alarm, also for a menu
// command given before the list caught up; with it on the newest row shows.
TEST_F(ReloadedEventPaneTest, NewAlarmsAboveKeepTheChosenRowInPlace) {
  const auto add = [&](const char* guid) {
    _GPSVehicleAlarm alarm = AlarmOf(11);
    strncpy(alarm.szGuid, guid, sizeof(alarm.szGuid) - 1);
    pane_->AddVehiAlarm(&alarm, 0);
  };
  // The numbers count down so that the last alarm added is old-0. With the newest on top, "old-n"
  // then stands in row n.
  for (int n = 0; n < 30; ++n) add(("old-" + std::to_string(29 - n)).c_str());
  pane_->SelectTab(CDlgPaneEvent::LIST_ALARM);
  clock_->Advance(1000);
  pane_->RefreshAlarmList();
  CXListCtrl& list = AlarmList();
  ASSERT_EQ(30, list.GetItemCount());
  ASSERT_LT(list.GetCountPerPage(), 20);
  // Goes to the end first and then back up, which puts row 3 at the very top. Asked for directly,
  // row 3 would already be visible and nothing would scroll.
  list.EnsureVisible(29, FALSE);
  list.EnsureVisible(3, FALSE);
  ASSERT_EQ(3, list.GetTopIndex());
  list.SetItemState(5, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(5);
  ASSERT_STREQ("old-5", pane_->GetAlarm(5)->szGuid);

  // Two rows above push everything down by two: the top row goes from 3 to 5 and the selection
  // from 5 to 7, still on old-5.
  add("new-1");
  add("new-2");
  clock_->Advance(CDlgPaneEvent::kAlarmRefreshDelayMs);
  qt::PumpUntilIdle();
  ASSERT_EQ(32, list.GetItemCount());
  EXPECT_EQ(5, list.GetTopIndex()) << "the rows on view stay on view";
  EXPECT_EQ(7, list.GetSelectionMark());
  EXPECT_EQ(LVIS_SELECTED, list.GetItemState(7, LVIS_SELECTED));
  EXPECT_EQ(1u, list.GetSelectedCount());
  EXPECT_STREQ("old-5", pane_->GetAlarm(list.GetSelectionMark())->szGuid);

  // The stored alarms are now one ahead of the list: the selection still says row 7, but index 7
  // in the store is old-4 and old-5 is at 8. The delete must follow the alarm and not the number,
  // and leaves 33 - 1 = 32.
  add("new-3");
  ASSERT_EQ(32, list.GetItemCount()) << "not caught up yet";
  pane_->SendMessage(WM_COMMAND, CDlgPaneEvent::ID_DELETE_ALARM);
  ASSERT_EQ(32, pane_->GetAlarmCount());
  for (int n = 0; n < pane_->GetAlarmCount(); ++n) EXPECT_STRNE("old-5", pane_->GetAlarm(n)->szGuid) << n;

  pane_->CheckDlgButton(CDlgPaneEvent::IDC_CHECK_AUTO_SCROLL, BST_CHECKED);
  add("new-4");
  clock_->Advance(1000);
  pane_->RefreshAlarmList();
  EXPECT_EQ(0, list.GetTopIndex()) << "Auto scroll shows the newest";
}

bool ShieldsOverspeed(int type) { return type == 11; }

TEST_F(ReloadedEventPaneTest, AShieldedTypeNeverReachesTheList) {
  // The check is set on the class, so it would apply to the panes of later tests too. It is taken
  // off before the first ASSERT, which could otherwise leave the test with it still in place.
  CDlgPaneEvent::SetShieldCheck(&ShieldsOverspeed);
  for (int16_t type : {int16_t{11}, int16_t{2}, int16_t{52}}) {
    const _GPSVehicleAlarm alarm = AlarmOf(type);
    pane_->AddVehiAlarm(&alarm, 0);
  }
  CDlgPaneEvent::SetShieldCheck(nullptr);
  ASSERT_EQ(2, pane_->GetAlarmCount());
  EXPECT_EQ(52, pane_->GetAlarm(0)->sAlarmType) << "listed while the alarm handling option is off";
  EXPECT_EQ(2, pane_->GetAlarm(1)->sAlarmType);
}

// By default a dialog turns Escape into Cancel and Enter into OK, and either would close the pane.
// It must still be a window after both keys.
TEST_F(ReloadedEventPaneTest, EscapeAndEnterDoNotCloseThePaneAndItsTopEdgeIsClamped) {
  for (WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}}) {
    MSG msg = {pane_->GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {0, 0}};
    EXPECT_FALSE(pane_->PreTranslateMessage(&msg));
  }
  EXPECT_TRUE(::IsWindow(pane_->GetSafeHwnd()));

  CRect window;
  pane_->GetWindowRect(&window);
  const struct {
    UINT side;
    int top;
    int left;
    int expectedHeight;
  } cases[] = {{WMSZ_TOP, window.bottom - 600, window.left, 500}, {WMSZ_TOP, window.bottom - 100, window.left, 180},
               {WMSZ_TOPLEFT, window.bottom - 300, window.left - 50, 300}, {WMSZ_BOTTOM, window.top, window.left, window.Height()}};
  // The pane is 260 high. Dragging the top edge to 600 is held at 500 and to 100 at 180, while 300
  // is accepted. A corner drag leaves the width alone, and pulling the bottom edge down by 80
  // changes nothing.
  for (const auto& c : cases) {
    RECT dragged = {c.left, c.top, window.right, c.side == WMSZ_BOTTOM ? window.bottom + 80 : window.bottom};
    // The handler corrects the rectangle in place, so the result is read from the same variable
    // that was passed in.
    pane_->SendMessage(WM_SIZING, c.side, reinterpret_cast<LPARAM>(&dragged));
    EXPECT_EQ(window.Width(), dragged.right - dragged.left) << c.side;
    EXPECT_EQ(c.expectedHeight, dragged.bottom - dragged.top) << c.side;
  }
}

}  // namespace
