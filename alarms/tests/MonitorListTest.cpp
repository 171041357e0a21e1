// The monitored-vehicle list: the legend's state count, the rows it shows and
// clicks on them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DlgPaneEvent.h"
#include "EventPaneFixture.h"
#include "GpsRecords.h"
#include "jobhive.h"
#include "qt/Pump.h"

namespace {

// Bits of the first status word. Parked() combines all four: 1 + 2 + 8192 + 256 = 8451.
constexpr int32_t kValid = 1;
constexpr int32_t kAcc = 1 << 1;
constexpr int32_t kStopped = 1 << 13;
constexpr int32_t kSoundStorage = 1 << 8;  // the recorder's medium is sound

TEST(CountVehicleStateTest, EachVehicleCountsOnceBesidesOnlineOrOffline) {
  // The expected counts are positional: online, offline, active IO, alarm, parked with ACC on,
  // stopped with ACC off, no usable position. Online or offline is counted for each row, and at
  // most one of the others joins it. The rows pin the precedence: 500 s of parking in alarm counts
  // as alarm only, and a stopped vehicle at 0,0 counts as having no position only. An offline
  // vehicle in alarm adds nothing beyond offline, while an offline one without a fix still adds to
  // the last counter.
  struct Case {
    const char* what;
    VehicleCountInput vehicle;
    bool ioNames;
    MonitorCounts expected;
  } cases[] = {
      {"parked with ACC on for 181 s", {true, false, {kValid | kAcc | kStopped}, 1, 1, 181}, false, {1, 0, 0, 0, 1, 0, 0}},
      {"parked with ACC on for 180 s", {true, false, {kValid | kAcc | kStopped}, 1, 1, 180}, false, {1, 0, 0, 0, 0, 0, 0}},
      {"stopped with ACC off", {true, false, {kValid | kStopped}, 1, 1, 5}, false, {1, 0, 0, 0, 0, 1, 0}},
      {"driving", {true, false, {kValid | kAcc}, 1, 1, 0}, false, {1, 0, 0, 0, 0, 0, 0}},
      {"in alarm", {true, true, {kValid | kAcc | kStopped}, 1, 1, 500}, false, {1, 0, 0, 1, 0, 0, 0}},
      {"offline in alarm", {false, true, {kValid}, 1, 1, 0}, false, {0, 1, 0, 0, 0, 0, 0}},
      {"IO active with IO names", {true, true, {kValid | 0x100000}, 1, 1, 0}, true, {1, 0, 1, 0, 0, 0, 0}},
      {"IO active without IO names", {true, true, {kValid | 0x100000}, 1, 1, 0}, false, {1, 0, 0, 1, 0, 0, 0}},
      {"no fix, offline", {false, false, {0}, 1, 1, 0}, false, {0, 1, 0, 0, 0, 0, 1}},
      {"fix at 0,0", {true, false, {kValid | kStopped}, 0, 0, 0}, false, {1, 0, 0, 0, 0, 0, 1}},
      {"status word 2 bit 18", {true, false, {kValid | kStopped, 1 << 18}, 1, 1, 0}, false, {1, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh counters for each row, so that no row can pass on a value left by the one before.
    MonitorCounts counts;
    CountVehicleState(c.vehicle, c.ioNames, &counts);
    EXPECT_EQ(c.expected, counts);
  }
}

// Runs the real pane as a child of the fixture's main window, with a pool of one worker thread for
// the count task.
class MonitorListTest : public EventPaneFixture {
 protected:
  void SetUp() override {
    EventPaneFixture::SetUp();
    // The worker pool comes before the pane, so it is there for any count the pane starts.
    ASSERT_EQ(1, JOBHIVE_InitialzieWorkThreadJobHive(1));
    pane_ = std::make_unique<CDlgPaneEvent>(&main_);
    ASSERT_TRUE(pane_->Create(CDlgPaneEvent::IDD, &main_));
    // Sent, not posted: the pane has handled the reload before the test body begins.
    pane_->SendMessage(WM_PANE_EVENT_RELOAD);
  }
  void TearDown() override {
    // The window goes before its C++ object, and the pane goes before the worker pool and the main
    // window it depends on.
    if (pane_->GetSafeHwnd()) pane_->DestroyWindow();
    pane_.reset();
    JOBHIVE_UninitialzieWorkThreadJobHive(5000);
    EventPaneFixture::TearDown();
  }
  // Registers a vehicle that stands still with ACC on and has a valid fix. The park time decides
  // whether it counts as idling: 400 s is past the limit of 180 s, 0 s is not. The status is
  // stored in the vehicle, so the pane sees it as soon as the vehicle is added.
  CVehicleBase* Parked(const char* name, int online, int parkSeconds) {
    CVehicleBase* vehicle = eventtest::AddVehicle(name, online);
    _GPSVehicleState state = {};
    strncpy(state.szDevIDNO, vehicle->GetIdno(), sizeof(state.szDevIDNO) - 1);
    state.Gps.nStatus[0] = kValid | kAcc | kStopped | kSoundStorage;
    // The position must not be 0,0, which would count as no position and hide the idling state.
    state.Gps.nLongitude = 113000000;
    state.Gps.nLatitude = 22000000;
    state.Gps.nParkTime = parkSeconds;
    state.Gps.Time.SetYear(2026);
    state.Gps.Time.SetMonth(3);
    state.Gps.Time.SetDay(4);
    vehicle->UpdateStatus(&state, 0);
    return vehicle;
  }
  // Pumps messages while it waits, so that whatever the worker hands to this thread can be
  // processed. A plain sleep would block that.
  void WaitForCount() {
    ASSERT_TRUE(qt::PumpUntil([this] { return !pane_->IsCountRunning(); }));
  }

  std::unique_ptr<CDlgPaneEvent> pane_;
};

TEST_F(MonitorListTest, TheLegendCountsTheMonitoredVehiclesOffTheUiThread) {
  pane_->StartCountTask();
  EXPECT_FALSE(pane_->IsCountRunning()) << "nothing to count";
  // Both vehicles have been parked for 400 s, but only the online one may count as idling, hence
  // one idling and not two.
  pane_->AddVehiRunning(Parked("Idle", 1, 400), 0, 0);
  pane_->AddVehiRunning(Parked("Away", 0, 400), 0, 0);
  pane_->StartCountTask();
  // Asked before anything is pumped, so StartCountTask itself must have marked the count as
  // running.
  EXPECT_TRUE(pane_->IsCountRunning());
  WaitForCount();
  const MonitorCounts counts = pane_->GetCounts();
  EXPECT_EQ(1, counts.nOnline);
  EXPECT_EQ(1, counts.nOffline);
  EXPECT_EQ(1, counts.nIdling);

  // Removing the last vehicles leaves the counters as they were.
  pane_->ClearVehiRunning();
  pane_->StartCountTask();
  EXPECT_FALSE(pane_->IsCountRunning());
  EXPECT_EQ(counts, pane_->GetCounts());
}

TEST_F(MonitorListTest, RowsShowTheVehiclesInNameOrderWithTheirStatusWord) {
  // Added in reverse order, so the rows can only come out as A, B if the list sorts them by name.
  pane_->AddVehiRunning(Parked("Row B", 1, 0), 0, 0);
  pane_->AddVehiRunning(Parked("Row A", 1, 0), 0, 0);
  CXListCtrl& list = pane_->GetList(CDlgPaneEvent::LIST_MONITOR);
  // The list holds no texts of its own, only a row count. Setting it here makes the rows available
  // without waiting for the pane's own refresh.
  list.SetItemCountEx(pane_->GetMonitorCount());
  EXPECT_STREQ(L"Row A", list.GetItemText(0, 0).GetString());
  EXPECT_STREQ(L"Row B", list.GetItemText(1, 0).GetString());
  EXPECT_FALSE(list.GetItemText(0, 1).IsEmpty()) << "the GPS time";
  EXPECT_FALSE(list.GetItemText(0, 9).IsEmpty()) << "the status word of the list image";
  // Row 5 lies past the two vehicles: a request for its text must give an empty one and not reach
  // outside the list.
  EXPECT_TRUE(list.GetItemText(5, 0).IsEmpty()) << "no row";
}

// The list's rows are drawn on demand, so a refresh must repaint the list
// itself: repainting only the pane left a dropped vehicle's row blank.
TEST_F(MonitorListTest, ARefreshRepaintsTheListsRows) {
  main_.ShowWindow(SW_SHOW);
  pane_->MoveWindow(0, 0, 800, 240);
  pane_->ShowWindow(SW_SHOW);
  CXListCtrl& list = pane_->GetList(CDlgPaneEvent::LIST_MONITOR);
  list.ShowWindow(SW_SHOW);
  qt::PumpUntilIdle();
  ASSERT_TRUE(list.IsWindowVisible());
  // Clears what showing the window left to be painted, so an update region found below can only
  // come from RefreshMonitorList. Nothing may be pumped in between, as a paint would clear the
  // region again.
  list.ValidateRect(nullptr);
  pane_->RefreshMonitorList();
  EXPECT_TRUE(::GetUpdateRect(list.GetSafeHwnd(), nullptr, FALSE));
}

// A status push repaints its vehicle's row only, and a steady flow of pushes
// does not put the catch-up repaint off: every shown row is brought up to
// date within the catch-up delay.
TEST_F(MonitorListTest, PushesRepaintTheirRowsAndAFlowOfThemDoesNotPutTheRepaintOff) {
  main_.ShowWindow(SW_SHOW);
  pane_->MoveWindow(0, 0, 800, 240);
  pane_->ShowWindow(SW_SHOW);
  CXListCtrl& list = pane_->GetList(CDlgPaneEvent::LIST_MONITOR);
  list.ShowWindow(SW_SHOW);
  CVehicleBase* first = Parked("Row A", 1, 0);
  CVehicleBase* second = Parked("Row B", 1, 0);
  pane_->AddVehiRunning(first, 0, 0);
  pane_->AddVehiRunning(second, 0, 0);
  list.SetItemCountEx(pane_->GetMonitorCount());
  // Lets the refreshes caused by adding the vehicles run out before the measurement starts.
  clock_->Advance(CDlgPaneEvent::kMonitorRefreshThrottleMs + 1);
  qt::PumpUntilIdle();
  ASSERT_TRUE(list.IsWindowVisible());

  // Moves the clock past the throttle once more, so the next push is not held back by the refresh
  // just made.
  clock_->Advance(CDlgPaneEvent::kMonitorRefreshThrottleMs + 1);
  list.ValidateRect(nullptr);
  ASSERT_EQ(0, pane_->UpdateVehiRunning(first->GetId()));
  CRect update;
  ASSERT_TRUE(::GetUpdateRect(list.GetSafeHwnd(), &update, FALSE)) << "a refresh 3 s after the last is at once";
  // Row bounds and update rectangle are both in the list's client coordinates and can be
  // intersected directly. The update rectangle encloses everything invalid, so it would touch the
  // second row if that had been invalidated too.
  CRect firstRow, secondRow, overlap;
  list.GetItemRect(0, &firstRow, LVIR_BOUNDS);
  list.GetItemRect(1, &secondRow, LVIR_BOUNDS);
  EXPECT_TRUE(overlap.IntersectRect(&update, &firstRow));
  EXPECT_FALSE(overlap.IntersectRect(&update, &secondRow)) << "the other row is left alone";

  // The first push of the loop comes after one step, 100 ms from here, which is why the limit
  // below is 100 ms plus the catch-up delay. Were each push to restart the delay, the ten pushes
  // at 100 ms intervals could hold the refresh back until after the flow.
  const ULONGLONG firstAsked = ::GetTickCount64();
  for (int step = 0; step < 10; ++step) {
    clock_->Advance(100);
    qt::PumpUntilIdle();
    pane_->UpdateVehiRunning(second->GetId());
  }
  qt::PumpUntilIdle();
  EXPECT_GT(pane_->GetLastMonitorRefresh(), firstAsked) << "refreshed while the pushes kept coming";
  EXPECT_LE(pane_->GetLastMonitorRefresh(), firstAsked + 100 + CDlgPaneEvent::kMonitorRefreshDelayMs);
}

TEST_F(MonitorListTest, AClickSelectsTheRowsVehicleAndAClickOutsideClearsIt) {
  CVehicleBase* vehicle = Parked("Clicked", 1, 0);
  pane_->AddVehiRunning(vehicle, 0, 0);
  CXListCtrl& list = pane_->GetList(CDlgPaneEvent::LIST_MONITOR);
  list.SetItemCountEx(pane_->GetMonitorCount());
  // Plays the list's part: a list control reports a click to its parent through WM_NOTIFY. The
  // message is sent, so the selection can be read as soon as the call returns.
  NMITEMACTIVATE click = {};
  click.hdr.hwndFrom = list.GetSafeHwnd();
  click.hdr.idFrom = CDlgPaneEvent::IDC_LIST_MONITOR;
  click.hdr.code = NM_CLICK;
  click.iItem = 0;
  pane_->SendMessage(WM_NOTIFY, CDlgPaneEvent::IDC_LIST_MONITOR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(vehicle->GetId(), pane_->GetSelectedVehicleId());
  EXPECT_EQ(0, list.GetNextItem(-1, LVNI_SELECTED)) << "the vehicle's row is selected";
  // An item index of -1 is how the list reports a click that hit no row.
  click.iItem = -1;
  pane_->SendMessage(WM_NOTIFY, CDlgPaneEvent::IDC_LIST_MONITOR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(-1, pane_->GetSelectedVehicleId());
}

// A device pane stand-in: its tree and its hidden progress label, whose texts are kept.
class ProgressLabel : public CWnd {
 public:
  std::vector<CString> texts;
  // Stays true once a text was written while the label was not visible. Visibility includes the
  // parents, so the device pane must itself be shown for this to say something about the label.
  bool hiddenWhileWritten = false;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETTEXT) {
      // Copied at once, because the pointer is only good while the message is handled.
      texts.emplace_back(reinterpret_cast<const wchar_t*>(lParam));
      hiddenWhileWritten = hiddenWhileWritten || !IsWindowVisible();
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(MonitorListTest, ABulkAddOfMoreThan100VehiclesShowsItsProgress) {
  CWnd devPane;
  ASSERT_TRUE(devPane.CreateEx(0, AfxRegisterWndClass(0), L"dev", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 400),
                               &main_, 0));
  // Tree and label both start at y = 30, and the label is created hidden. SetDevPane gets only
  // their parent's handle.
  HWND tree = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE, 0, 30, 200, 370, devPane.m_hWnd,
                                reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  ProgressLabel label;
  ASSERT_TRUE(label.SubclassWindow(::CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 30, 200, 20, devPane.m_hWnd,
                                                     reinterpret_cast<HMENU>(1594), nullptr, nullptr)));
  pane_->SetDevPane(devPane.m_hWnd, nullptr);
  CDlgPaneEvent::VehicleMap vehicles;
  for (int i = 0; i < 250; ++i) {
    // Counting from 1000 gives every name four digits, "Bulk 1000" to "Bulk 1249", so name order
    // equals creation order.
    const std::string name = "Bulk " + std::to_string(1000 + i);
    CVehicleBase* vehicle = eventtest::AddVehicle(name.c_str());
    vehicles[vehicle->GetIdno()] = vehicle;
  }
  ASSERT_EQ(1, pane_->AddDevList(vehicles));
  EXPECT_EQ((std::vector<CString>{L"Adding...", L"Adding: 0/250", L"Adding: 100/250", L"Adding: 200/250"}), label.texts);
  EXPECT_FALSE(label.hiddenWhileWritten);
  EXPECT_FALSE(label.IsWindowVisible()) << "hidden again at the end";
  CRect rect;
  ::GetWindowRect(tree, &rect);
  // GetWindowRect gives screen coordinates. Converted to the parent's, the top can be compared
  // with the 30 the tree was created at.
  devPane.ScreenToClient(&rect);
  EXPECT_EQ(30, rect.top) << "the tree is back in its place";

  // A small change shows nothing.
  label.texts.clear();
  CDlgPaneEvent::VehicleMap few;
  // One vehicle is well below the limit for showing progress.
  few.insert(*vehicles.begin());
  ASSERT_EQ(1, pane_->DelDevList(few));
  // The flag was still false after the bulk add, so it was this removal that wrote to the hidden
  // label.
  EXPECT_TRUE(label.hiddenWhileWritten) << "written, not shown";
  // The pane lives on until TearDown, so it must let go of the handle before the window is
  // destroyed. The label is a local object and is detached from its window for the same reason.
  pane_->SetDevPane(nullptr, nullptr);
  label.UnsubclassWindow();
  devPane.DestroyWindow();
}

}  // namespace
