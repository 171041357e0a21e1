/*
 * Checks the strip along the bottom of the main window, and the status bar inside it, by acting on
 * the windows and reading back what they show. A test has to call MakeStrip before it uses Press,
 * Shown or Status, as these all go through the strip made there. Input arrives as button commands,
 * mouse drags, a posted record of counts or passing time. Results are read from the buttons, the
 * status bar's texts and rectangles, the layout manager and the settings. The layout, the settings
 * and the vehicle list are singletons that outlive a test, so cases set the values they depend on.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "ChromeFixture.h"
#include "ChromeGeometry.h"
#include "DlgBottom.h"
#include "DlgDevCostsTotal.h"
#include "DlgPaneEvent.h"
#include "DlgRealBottom.h"
#include "DlgTopTag.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "Language.h"
#include "VMgrVehicle.h"
#include "jobhive.h"
#include "qt/InputDriver.h"
#include "qt/TestClock.h"

namespace {

// Builds one piece of the expected status text from a language id and a number. The format must
// take a string first and an integer second, as both go through varargs unchecked.
CString Part(const wchar_t* format, int id, int value) {
  CString text;
  text.Format(format, LangText(id).GetString(), value);
  return text;
}

class BottomBarsTest : public ChromeFixture {
 protected:
  void MakeStrip() {
    strip_ = std::make_unique<CDlgBottom>(&main_);
    ASSERT_TRUE(strip_->Create(CDlgBottom::IDD, &main_));
    // 778 + 22 = 800, the height the fixture gives the main window, and 1400 is its width.
    strip_->MoveWindow(0, 778, 1400, 22);
    strip_->ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    // The strip is a child of main_, so it goes before the base class destroys that window. The
    // test for null covers a test that ended before making it.
    if (strip_ && strip_->GetSafeHwnd()) strip_->DestroyWindow();
    ChromeFixture::TearDown();
  }

  bool Shown(int id) { return strip_->GetDlgItem(id)->IsWindowVisible() != FALSE; }
  // Sent, not posted: the handler has finished when this returns, so callers can check the result
  // at once.
  void Press(int id) { strip_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  CDlgRealBottom* Status() { return strip_->GetRealBottom(); }

  // Hands the status bar one record, in the order all, online, lost, alarmed, expired. The array
  // is on the heap because a posted message is handled later, from the pump, and this side does
  // not delete it once it is posted.
  void PostCounts(int all, int online, int lost, int alarmed, int expired) {
    auto* counts = new std::array<int, 5>{all, online, lost, alarmed, expired};
    ASSERT_TRUE(Status()->PostMessage(WM_STATUSBAR_COUNTS, reinterpret_cast<WPARAM>(counts), 0));
    qt::PumpUntilIdle();
  }

  // Declared before strip_, so it is in place before the strip exists and is destroyed after it.
  qt::ManualClock clock_;
  std::unique_ptr<CDlgBottom> strip_;
};

TEST_F(BottomBarsTest, PaneButtonsFollowTheLayout) {
  MakeStrip();
  // Layouts 0 to 3 offer all three buttons, 4 and 6 only the lower one, 5 and 7 none. The last two
  // rows repeat layouts 2 and 1 with one function switched off.
  const struct {
    int layout;
    int clearedFlag;  // a client function switched off, -1 for none
    bool camera, lower, right;
  } cases[] = {
      {0, -1, true, true, true},   {1, -1, true, true, true},    {2, -1, true, true, true},
      {3, -1, true, true, true},   {4, -1, false, true, false},  {5, -1, false, false, false},
      {6, -1, false, true, false}, {7, -1, false, false, false},
      {2, 5, true, true, false},   // no map: nothing to put on the right
      {1, 6, true, true, true},    // one camera sub-pane off, others left
  };
  for (const auto& c : cases) {
    if (c.clearedFlag >= 0) {
      // SetFlag fills the whole table with 1 before it writes this entry, so a flag cleared by an
      // earlier row does not carry over.
      SetFlag(c.clearedFlag, 0);
    } else {
      // Writing 1 to any entry has the effect of switching all functions on.
      SetFlag(0, 1);
    }
    Layout()->SetLayout(c.layout, 0);
    strip_->UpdateButtons();
    EXPECT_EQ(Shown(CDlgBottom::IDC_BTN_CAM_PANE), c.camera) << c.layout << " flag " << c.clearedFlag;
    EXPECT_EQ(Shown(CDlgBottom::IDC_BTN_LOWER_PANE), c.lower) << c.layout << " flag " << c.clearedFlag;
    EXPECT_EQ(Shown(CDlgBottom::IDC_BTN_RIGHT_PANE), c.right) << c.layout << " flag " << c.clearedFlag;
    EXPECT_FALSE(Shown(CDlgBottom::IDC_BTN_UNUSED));
  }
  tagClientFuncFlags none;
  memset(none.flags, 0, sizeof(none.flags));
  // Only the function whose absence hid the right button above is left on. Layout 0 showed the
  // camera button with all flags set, so its absence here comes from the flags.
  none.flags[5] = 1;
  Layout()->SetClientFuncFlags(none);
  Layout()->SetLayout(0, 0);
  strip_->UpdateButtons();
  EXPECT_FALSE(Shown(CDlgBottom::IDC_BTN_CAM_PANE)) << "no camera sub-pane allowed";
}

TEST_F(BottomBarsTest, RightPaneButtonTradesTheSidePane) {
  MakeStrip();
  // The button swaps layouts in pairs, 0 with 2 and 1 with 3; both directions are tried.
  const struct {
    int from, to;
  } cases[] = {{0, 2}, {2, 0}, {1, 3}, {3, 1}};
  for (const auto& c : cases) {
    Layout()->SetLayout(c.from, 0);
    Press(CDlgBottom::IDC_BTN_RIGHT_PANE);
    EXPECT_EQ(Layout()->GetLayout(), c.to) << c.from;
    // The settings must hold the new layout as well as the layout manager.
    EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetLayout(), c.to) << c.from;
  }
}

TEST_F(BottomBarsTest, LowerPaneButtonTogglesTheTrackPaneOnlyInTrackReplay) {
  MakeStrip();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // A known start value, so that the checks below can tell which of the two switches a press
  // changed.
  config->SetShowRealRun(1);
  Layout()->SetLayout(4, 0);
  Press(CDlgBottom::IDC_BTN_LOWER_PANE);
  EXPECT_EQ(Layout()->IsTrackBottomShown(), 0);
  EXPECT_EQ(config->GetShowRealRun(), 1);
  // Outside layout 4 the same button flips the setting instead: 1 to 0 on the first press and back
  // to 1 on the second, while the track pane stays as the press in layout 4 left it.
  Layout()->SetLayout(2, 0);
  Press(CDlgBottom::IDC_BTN_LOWER_PANE);
  EXPECT_EQ(Layout()->IsTrackBottomShown(), 0);
  EXPECT_EQ(config->GetShowRealRun(), 0);
  Press(CDlgBottom::IDC_BTN_LOWER_PANE);
  EXPECT_EQ(config->GetShowRealRun(), 1);
}

TEST_F(BottomBarsTest, BothBarsDragTheMainWindowUnlessRepositioned) {
  MakeStrip();
  CDlgTopTag top(&main_);
  ASSERT_TRUE(top.Create(CDlgTopTag::IDD, &main_));
  top.MoveWindow(0, 0, 1400, 68);
  top.ShowWindow(SW_SHOW);
  // Grips off the buttons and the main window's sizing bands: left of the top
  // bar's tabs, and the strip's top row left of its status bar.
  const struct {
    CWnd* bar;
    POINT grip;
    int reposition;
    CPoint moved;
  } cases[] = {
      {&top, {300, 30}, 0, CPoint(40, 25)},
      {&top, {300, 30}, 1, CPoint(0, 0)},
      {strip_.get(), {30, 1}, 0, CPoint(-15, -20)},
      {strip_.get(), {30, 1}, 1, CPoint(0, 0)},
  };
  for (const auto& c : cases) {
    Layout()->SetRepositionMax(c.reposition);
    // Measured anew for each row, because an earlier drag has already moved the window.
    CRect before;
    main_.GetWindowRect(&before);
    // The end point is the grip plus the wanted move. For the strip that is (30 - 15, 1 - 20) =
    // (15, -19), which lies above the strip itself.
    qt::Drag(c.bar->GetSafeHwnd(), c.grip, POINT{c.grip.x + c.moved.x, c.grip.y + c.moved.y}, 4);
    CRect after;
    main_.GetWindowRect(&after);
    // Shifting the whole starting rectangle makes the comparison cover the size too: a drag must
    // move the window without resizing it.
    before.OffsetRect(c.moved);
    EXPECT_EQ(after, before) << "reposition " << c.reposition << ": " << after.left << "," << after.top << " not "
                             << before.left << "," << before.top;
    // A capture left behind would keep sending mouse input to the bar after the button is up.
    EXPECT_EQ(GetCapture(), nullptr);
  }
  top.DestroyWindow();
}

TEST_F(BottomBarsTest, StatusBarShowsTheTotalsItWasSent) {
  MakeStrip();
  ASSERT_TRUE(Status()->IsWindowVisible());
  CRect status;
  Status()->GetWindowRect(&status);
  // The status bar gets what the strip's other 440 px leave, here 960.
  EXPECT_EQ(status.Width(), 1400 - 440);
  // A result of 0 from Find means the text starts with this piece, not merely that it contains it.
  EXPECT_EQ(Status()->GetTotalsText().Find(Part(L"    %s:%d", 39065, 0)), 0) << "no totals before the first count";
  EXPECT_NE(Status()->GetTotalsText().Find(FormatRate(LangText(39062), 0, 0, true)), -1);
  PostCounts(8, 6, 2, 3, 1);
  EXPECT_EQ(Status()->GetAlarmText(), Part(L"    %s:%d", 39061, 3));
  const CString totals = Status()->GetTotalsText();
  // The start and the end of the line are checked separately, so anything between the expired
  // count and the count of all vehicles is left open.
  EXPECT_EQ(totals.Find(Part(L"    %s:%d", 39065, 6) + Part(L" / %s:%d", 39063, 2) + Part(L" / %s:%d", 10082, 1)), 0)
      << totals.GetString();
  // Both rates are shares of all 8 vehicles: 6 / 8 gives 75.00% and 2 / 8 gives 25.00%.
  const CString end =
      Part(L" / %s:%d", 39066, 8) + FormatRate(LangText(39062), 6, 8, true) + FormatRate(LangText(39064), 2, 8, false);
  EXPECT_EQ(totals.Right(end.GetLength()), end) << totals.GetString();
  EXPECT_NE(end.Find(L"75.00%"), -1);
}

TEST_F(BottomBarsTest, TheFleetIsCountedOnAWorkerEveryFifteenSeconds) {
  // Started before the strip, whose periodic count runs on this worker.
  ASSERT_EQ(JOBHIVE_InitialzieWorkThreadJobHive(1), 1);
  for (int i = 0; i < 3; ++i) {
    const std::string idno = "CHROME-" + std::to_string(i);
    _GPSVehicleInfo info = {};
    strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
    info.nDevType = 1;
    CVehicleBase* vehicle = CFactoryVehicle::Create(1);
    vehicle->SetVehicleInfo(&info);
    vehicle->SetIdno(idno.c_str());
    // One of the three is online, so the online count differs from the total.
    vehicle->SetOnline(i == 0 ? 1 : 0);
    CVMgrVehicle::GetInstance()->AddVehicle(vehicle);
  }
  int all = 0, online = 0, lost = 0, alarmed = 0;
  // The expected numbers come from the manager itself, as vehicles added by other tests may still
  // be in it. That is why the total is only required to be at least 3, which also keeps it apart
  // from the initial 0.
  CVMgrVehicle::GetInstance()->GetStatistics(&all, &online, &lost, &alarmed, 1);
  ASSERT_GE(all, 3);
  MakeStrip();
  const CString allVehicles = Part(L" / %s:%d", 39066, all);
  EXPECT_EQ(Status()->GetTotalsText().Find(allVehicles), -1) << "nothing counted before the first period";
  qt::PumpFor(CDlgRealBottom::kCountMs);
  // The count runs on the worker thread and comes back as a posted record.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The limit is real time from steady_clock, so a count that never arrives ends in a failed check
  // below and not in an endless loop.
  while (Status()->GetTotalsText().Find(allVehicles) == -1 && std::chrono::steady_clock::now() < limit) {
    qt::PumpUntilIdle();
    std::this_thread::yield();
  }
  const CString totals = Status()->GetTotalsText();
  EXPECT_NE(totals.Find(allVehicles), -1) << totals.GetString();
  EXPECT_EQ(totals.Find(Part(L"    %s:%d", 39065, online) + Part(L" / %s:%d", 39063, lost)), 0) << totals.GetString();
  JOBHIVE_UninitialzieWorkThreadJobHive(-1);
}

TEST_F(BottomBarsTest, RunTimeCountsPastFortyNineDays) {
  MakeStrip();
  EXPECT_EQ(Status()->GetRunTimeText(), FormatRunTime(LangText(39060), 0));
  clock_.Advance(86400000);
  EXPECT_EQ(Status()->GetRunTimeText(), FormatRunTime(LangText(39060), 86400000));
  // One day has already passed, so the total is 51 days and 61 s, or 4406461000 ms, more than 32
  // bits can hold. The ull suffix keeps the multiplication itself in 64 bits.
  clock_.Advance(50ull * 86400000 + 61000);
  EXPECT_NE(Status()->GetRunTimeText().Find(L": 51 00:01:01"), -1) << Status()->GetRunTimeText().GetString();
}

TEST_F(BottomBarsTest, StatusTextIsCentredOrKeptInsideOnTheRight) {
  MakeStrip();
  const struct {
    int width;
    bool centred;
  } cases[] = {{1400, true}, {700, false}};
  for (const auto& c : cases) {
    strip_->MoveWindow(0, 778, c.width, 22);
    CRect client;
    Status()->GetClientRect(&client);
    // RedrawWindow paints at once, so the rectangles read next belong to the new width.
    Status()->RedrawWindow();
    const CRect alarm = Status()->GetAlarmRect();
    const CRect totals = Status()->GetTotalsRect();
    ASSERT_FALSE(totals.IsRectEmpty()) << c.width;
    EXPECT_EQ(totals.left, alarm.right + 5) << c.width;
    if (c.centred) {
      EXPECT_GT(alarm.left, 0);
      EXPECT_LT(totals.right, client.right - 15);
    } else {
      // 15 px are kept from the three widths; the two 5 px gaps come on top.
      EXPECT_EQ(totals.right, client.right - 15 + 2 * 5) << c.width;
    }
  }
}

// Texts whose widths alone fit the bar are centred, not right-aligned; when
// the gaps between them would push the line past the right edge it moves left
// as far as the bar allows.
TEST_F(BottomBarsTest, StatusTextThatFitsAloneIsCentredAndKeptInside) {
  MakeStrip();
  CRect client;
  Status()->GetClientRect(&client);
  Status()->RedrawWindow();
  // Measured at the full width, before the loop makes the bar narrower.
  const int widths =
      Status()->GetRunTimeRect().Width() + Status()->GetAlarmRect().Width() + Status()->GetTotalsRect().Width();
  CRect strip;
  strip_->GetWindowRect(&strip);
  // The part of the strip outside the status bar's client area. Adding it back below gives the bar
  // exactly the wanted width.
  const int others = strip.Width() - client.Width();
  // The start is half the room, then moved left if the two 5 px gaps do not fit. Room 40 starts at
  // 20 and ends 10 px inside. Room 14 would start at 7 and end 3 px outside, so it starts at 4.
  // Room 6 would need 3 - 7 = -4 and stops at 0.
  const struct {
    int room;  // bar width less the three text widths
    int runTimeLeft;
  } cases[] = {{40, 20}, {14, 4}, {6, 0}};
  for (const auto& c : cases) {
    strip_->MoveWindow(0, 778, widths + c.room + others, 22);
    Status()->GetClientRect(&client);
    ASSERT_EQ(widths + c.room, client.Width()) << c.room;
    Status()->RedrawWindow();
    EXPECT_EQ(c.runTimeLeft, Status()->GetRunTimeRect().left) << c.room;
    // With less than 10 px of room the gaps cannot fit even from the left edge, so the right end
    // is not checked.
    if (c.room >= 2 * 5) {
      EXPECT_LE(Status()->GetTotalsRect().right, client.right) << c.room;
    }
  }
}

TEST_F(BottomBarsTest, ClickingTheAlarmCountOrTheTotalsOpensTheStatisticsOfTheOnlineVehicles) {
  CVehicleBase* vehicles[2] = {};
  for (int i = 0; i < 2; ++i) {
    const std::string idno = "STATS-" + std::to_string(i);
    _GPSVehicleInfo info = {};
    strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
    strncpy(info.szName, idno.c_str(), sizeof(info.szName) - 1);
    info.nID = 960000 + i;
    info.nDevType = 1;
    vehicles[i] = CFactoryVehicle::Create(1);
    vehicles[i]->SetVehicleInfo(&info);
    vehicles[i]->SetIdno(idno.c_str());
    _GPSDeviceInfo device = {};
    strncpy(device.szDevIDNO, idno.c_str(), sizeof(device.szDevIDNO) - 1);
    device.nDevType = 1;
    CDevBase* dev = CFactoryDevice::Create(1);
    dev->SetDevInfo(device);
    vehicles[i]->AddDevice(dev);
    CVMgrVehicle::GetInstance()->AddVehicle(vehicles[i]);
  }
  MakeStrip();
  // Painted first, so that the click targets have their rectangles.
  Status()->RedrawWindow();
  const auto click = [&](const CRect& target) {
    Status()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(target.CenterPoint().x, target.CenterPoint().y));
  };
  click(CRect(0, 0, 1, 1));
  EXPECT_EQ(nullptr, Status()->GetDevCostsTotal()) << "outside the targets nothing opens";

  // Only this vehicle goes online, and before the click that opens the window, so the list made
  // there must hold it alone.
  vehicles[0]->SetOnline(1);
  click(Status()->GetAlarmRect());
  CDlgDevCostsTotal* stats = Status()->GetDevCostsTotal();
  ASSERT_NE(nullptr, stats);
  EXPECT_TRUE(stats->IsWindowVisible());
  // The alarm count opens tab 5 and the totals open tab 0, in the same window.
  EXPECT_EQ(5, stats->m_nCurTab);
  EXPECT_EQ(1u, stats->m_mapVehicles.count("STATS-0"));
  EXPECT_EQ(0u, stats->m_mapVehicles.count("STATS-1")) << "only online vehicles";
  CString caption;
  stats->GetWindowText(caption);
  EXPECT_EQ(caption.Right(LangText(11003).GetLength() + 3), L" - " + LangText(11003));
  // The relation and key columns stay hidden behind the last column shown.
  for (int tab : {0, 5, 7}) {
    CListCtrl& list = stats->ListOf(tab);
    const int columns = list.GetHeaderCtrl()->GetItemCount();
    EXPECT_EQ(0, list.GetColumnWidth(columns - 1)) << tab;
    EXPECT_EQ(0, list.GetColumnWidth(columns - 2)) << tab;
    EXPECT_GT(list.GetColumnWidth(columns - 3), 0) << tab;
  }

  click(Status()->GetTotalsRect());
  EXPECT_EQ(stats, Status()->GetDevCostsTotal()) << "made once";
  EXPECT_EQ(0, stats->m_nCurTab);

  // The list is replaced directly, leaving the vehicle that was never set online as the only
  // possible row.
  stats->m_mapVehicles = {{"STATS-1", vehicles[1]}};
  stats->SelectTab(1, TRUE);
  EXPECT_EQ(1, stats->ListOf(1).GetItemCount()) << "the offline tab lists the offline vehicle";
  CString count;
  stats->GetDlgItem(CDlgDevCostsTotal::IDC_EXPORT)->GetWindowText(count);
  EXPECT_NE(-1, count.Find(L"(1)")) << count.GetString();

  // A click on the row selects its vehicle in the device tree's pane.
  class CTreePane : public CWnd {
   public:
    WPARAM selected = 0;

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // Keeps the wParam, which must be the id of the clicked row's vehicle.
      if (message == 5683) selected = wParam;
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } tree;
  ASSERT_TRUE(tree.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  CDlgPaneEvent events;
  events.SetDevPane(tree.GetSafeHwnd(), nullptr);
  CXListCtrl& list = stats->ListOf(1);
  // A plain NMHDR carries no row number, so the row has to be selected before the click is
  // reported.
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  NMHDR rowClick = {list.GetSafeHwnd(), static_cast<UINT_PTR>(list.GetDlgCtrlID()), static_cast<UINT>(NM_CLICK)};
  stats->SendMessage(WM_NOTIFY, rowClick.idFrom, reinterpret_cast<LPARAM>(&rowClick));
  EXPECT_EQ(static_cast<WPARAM>(vehicles[1]->GetId()), tree.selected);
  tree.DestroyWindow();
}

}  // namespace
