/*
 * Checks the record search pane without a server: when it repaints, where it places its children,
 * and how the vehicle button's picker hands back a choice. The fixture tests run on a manual
 * clock, so timer delays are exact to the millisecond. The picker tests use the real clock,
 * because the picker runs its own modal loop inside the click. A thread timer started beforehand
 * finds the open picker, acts on it and closes it, and file-level variables carry data between
 * test and callback.
 */
#include <gtest/gtest.h>

#include "ConfigSelvoINI.h"
#include "DlgDevList.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchCondition.h"
#include "DlgRecSearchInfo.h"
#include "DevCtrlMgr.h"
#include "DevGroup.h"
#include "DlgDevCombobox.h"
#include "DlgTizoResAndBack.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

// Counts the repaint timer's ticks and the paints of one window.
class RepaintCounter {
 public:
  // The counter must be destroyed before the window's procedure is needed without it; the
  // destructor restores the old one if the window still exists.
  explicit RepaintCounter(HWND hwnd) : hwnd_(hwnd) {
    instance_ = this;
    old_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~RepaintCounter() {
    if (IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
    instance_ = nullptr;
  }
  int timers = 0;
  int paints = 0;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Other timers of the window are passed on without being counted.
    if (message == WM_TIMER && wParam == CDlgRecSearch::TIMER_RESULTS_REPAINT) ++instance_->timers;
    if (message == WM_PAINT) ++instance_->paints;
    // The window must still get its messages: its own handler kills the timer, and an unhandled
    // WM_PAINT would keep coming back.
    return CallWindowProcW(instance_->old_, hwnd, message, wParam, lParam);
  }
  static inline RepaintCounter* instance_ = nullptr;
  HWND hwnd_;
  WNDPROC old_;
};

class RecordSearchPaneTest : public ::testing::Test {
 protected:
  // The pane is laid out but not shown, so a test can watch the first showing.
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800),
                                 nullptr, 0));
    ASSERT_TRUE(pane_.Create(CDlgRecSearch::IDD, &parent_));
    pane_.MoveWindow(0, 0, 1000, 600);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    pane_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // Declared before the windows, so it is in place when they are created and outlives them.
  qt::ManualClock clock_;
  CWnd parent_;
  CDlgRecSearch pane_;
};

TEST_F(RecordSearchPaneTest, ShowingThePaneRepaintsTheResultsOnce) {
  CDlgRecSearchInfo* results = pane_.GetSearchInfo();
  ASSERT_NE(results, nullptr);
  // Set up before the pane is shown, so that no tick can be missed.
  RepaintCounter counter(results->GetSafeHwnd());
  pane_.ShowWindow(SW_SHOW);
  qt::PumpFor(99);
  EXPECT_EQ(counter.timers, 0);
  // Showing the window may paint it too; the timer's own repaint is what comes on top of this
  // count.
  const int paintsBefore = counter.paints;
  qt::PumpFor(1);
  EXPECT_EQ(counter.timers, 1);
  EXPECT_GT(counter.paints, paintsBefore);
  // A timer still running at 100 ms would add about ten ticks here.
  qt::PumpFor(1000);
  EXPECT_EQ(counter.timers, 1) << "the timer is killed when it fires";
}

// The results take the bottom 30 % beside the conditions column: right of it
// with UI template 1, else left of it.
TEST_F(RecordSearchPaneTest, ResultsSitBesideTheConditionsColumn) {
  const int templet = CConfigSelvoINI::GetInstance()->GetUITemplet();
  // The width is read from the configuration and not fixed. With 250, the results would span 253
  // to 1000, or 0 to 744 with template 1. The height is 30 % of 600 = 180 in both.
  const int conditions = CConfigSelvoINI::GetInstance()->GetLeftWidth();
  CRect results;
  pane_.GetSearchInfo()->GetWindowRect(&results);
  // GetWindowRect answers in screen coordinates; the expected values are relative to the pane.
  pane_.ScreenToClient(&results);
  EXPECT_EQ(results.bottom, 600);
  EXPECT_EQ(results.Height(), 180);
  EXPECT_EQ(results.left, templet == 1 ? 0 : conditions + 3);
  EXPECT_EQ(results.right, templet == 1 ? 1000 - conditions - 6 : 1000);
}

TEST_F(RecordSearchPaneTest, KeepsAHiddenRecordSwitchPanel) {
  CDlgTizoResAndBack* panel = nullptr;
  for (CWnd* child = pane_.GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    // FromHandlePermanent gives only objects already attached to a window, and null for others,
    // which the cast passes through. FromHandle could return a temporary CWnd that is not of the
    // panel's class.
    if (auto* found = dynamic_cast<CDlgTizoResAndBack*>(CWnd::FromHandlePermanent(child->GetSafeHwnd()))) panel = found;
  }
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsWindowVisible());
  EXPECT_TRUE(panel->IsRecordSelected());
  EXPECT_FALSE(panel->IsTrackSelected());
  // The handle is kept because the panel object may not outlive the pane's window.
  const HWND panelWindow = panel->GetSafeHwnd();
  // TearDown destroys the pane again, which does nothing once the handle is gone.
  pane_.DestroyWindow();
  EXPECT_FALSE(IsWindow(panelWindow));
}

// The picker behind the vehicle button chooses one vehicle or channel: a
// tree of check boxes would hand back the ticked vehicles and no choice.
int g_pickerTreeStyle = -1;
// Knows the picker by its visible tree; TRUE goes on to the next window, FALSE ends the walk. The
// cancel is posted, not sent, so the callback finishes before the picker closes.
BOOL CALLBACK InspectPicker(HWND window, LPARAM) {
  HWND tree = GetDlgItem(window, CDlgDevList::IDC_TREE);
  if (tree == nullptr || !IsWindowVisible(window)) return TRUE;
  g_pickerTreeStyle = static_cast<int>(GetWindowLongPtrW(tree, GWL_STYLE));
  PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  return FALSE;
}
// Comes back every 20 ms until the picker has been seen. A style of -1 means not yet, so a test
// resets it before starting the timer.
void CALLBACK InspectPickerTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), InspectPicker, 0);
  if (g_pickerTreeStyle != -1) KillTimer(nullptr, timer);
}

// On the real clock: the picker's modal loop runs the inspecting timer.
TEST(RecordSearchVehicleTest, TheVehicleButtonPicksOneVehicle) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800),
                              nullptr, 0));
  CDlgRecSearch pane;
  ASSERT_TRUE(pane.Create(CDlgRecSearch::IDD, &parent));
  g_pickerTreeStyle = -1;
  // Must start before the click, since SendMessage returns only after the picker has closed.
  SetTimer(nullptr, 0, 20, InspectPickerTimer);
  pane.GetCondition()->SendMessage(WM_COMMAND,
                                   MAKEWPARAM(CDlgRecSearchCondition::IDC_CHOOSE_VEHICLE, BN_CLICKED), 0);
  EXPECT_NE(g_pickerTreeStyle, -1) << "the picker opened";
  EXPECT_EQ(g_pickerTreeStyle & TVS_CHECKBOXES, 0);
  pane.DestroyWindow();
  parent.DestroyWindow();
  qt::PumpUntilIdle();
}

// The picker is given a vehicle through its search box and answers OK.
int g_pickerChoice = 0;
bool g_pickerAnswered = false;
// The vehicle is sent and so chosen at once; OK is posted and handled afterwards. The other way
// round, the picker could close with no choice made.
BOOL CALLBACK ChooseInPicker(HWND window, LPARAM) {
  if (GetDlgItem(window, CDlgDevList::IDC_TREE) == nullptr || !IsWindowVisible(window)) return TRUE;
  SendMessageW(window, WM_DEVCOMBO_LOCATE, static_cast<WPARAM>(g_pickerChoice), 0);
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  g_pickerAnswered = true;
  return FALSE;
}
void CALLBACK ChooseInPickerTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), ChooseInPicker, 0);
  if (g_pickerAnswered) KillTimer(nullptr, timer);
}

// The picker answers a vehicle's own id; on a server of version 2 that id may
// be another vehicle's device id. The conditions take the vehicle chosen.
TEST(RecordSearchVehicleTest, TheVehiclePickedIsTheVehicleSearched) {
  const int group = qt::AddFleetGroup(0, "REC-CROSSED")->GetInfo()->nID;
  // The ids are crossed on purpose: in a plain fleet, mixing up vehicle and device ids could go
  // unnoticed.
  const std::vector<CVehicleBase*> fleet = qt::AddCrossedFleet("REC-CROSSED", 3, {.groupId = group, .online = 1});
  CDevCtrlMgr::GetInstance()->InvalidateLayout();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 800),
                              nullptr, 0));
  CDlgRecSearch pane;
  ASSERT_TRUE(pane.Create(CDlgRecSearch::IDD, &parent));
  for (CVehicleBase* chosen : {fleet[1], fleet[2]}) {
    SCOPED_TRACE(CStringA(chosen->GetName()).GetString());
    g_pickerChoice = chosen->GetId();
    // Reset for each vehicle, or the new timer would stop on its first tick.
    g_pickerAnswered = false;
    SetTimer(nullptr, 0, 20, ChooseInPickerTimer);
    pane.GetCondition()->SendMessage(WM_COMMAND,
                                     MAKEWPARAM(CDlgRecSearchCondition::IDC_CHOOSE_VEHICLE, BN_CLICKED), 0);
    ASSERT_TRUE(g_pickerAnswered);
    CString shown;
    pane.GetCondition()->GetDlgItemText(CDlgRecSearchCondition::IDC_VEHICLE, shown);
    // Had the id been taken for a device id, the name of another vehicle could appear here.
    EXPECT_EQ(chosen->GetName(), shown);
  }
  pane.DestroyWindow();
  parent.DestroyWindow();
  qt::PumpUntilIdle();
}

}  // namespace
