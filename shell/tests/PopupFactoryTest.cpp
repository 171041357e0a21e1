#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <set>
#include <string>

#include "DevBase.h"
#include "DlgAlarmPic.h"
#include "DlgAreaUpload.h"
#include "DlgCmdSend.h"
#include "DlgDevInfo.h"
#include "DlgMain.h"
#include "DlgPaneMapManager.h"
#include "DlgPanePreview.h"
#include "DlgSendCMD.h"
#include "DlgSendSMS.h"
#include "DlgTopTag.h"
#include "MyMapInfo.h"
#include "ShellTestSupport.h"
#include "TrakonDlg.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Desktop.h"

namespace {

using shelltest::CBareMainWindow;

// The LPARAM carries the address of the caller's set. Returning TRUE keeps the enumeration going;
// FALSE would end it after the first window.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM windows) {
  reinterpret_cast<std::set<HWND>*>(windows)->insert(hwnd);
  return TRUE;
}

// Like CollectWindow, but keeps only windows of the dialog class, so shadows and other helper
// windows do not upset the counts.
BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM windows) {
  wchar_t className[16] = {};
  GetClassNameW(hwnd, className, 16);
  if (wcscmp(className, DIALOG_CLASS_NAME) == 0) reinterpret_cast<std::set<HWND>*>(windows)->insert(hwnd);
  return TRUE;
}

// The top-level windows of this thread, or only its dialogs (without the
// pop-ups' shadows).
std::set<HWND> ThreadWindows(bool dialogsOnly = true) {
  std::set<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), dialogsOnly ? &CollectDialog : &CollectWindow,
                    reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// A device that knows nothing but its id, which is what the device information window is checked
// against.
class TestDevice : public CDevBase {
 public:
  explicit TestDevice(int id) : m_nId(id) {}
  int GetDevId() override { return m_nId; }

 private:
  int m_nId;
};

class PopupFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
  }
  // A test may have destroyed the main window already, hence the check of the handle. Pumping
  // afterwards lets messages still queued be handled before the next test lists the thread's
  // windows.
  void TearDown() override {
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  CBareMainWindow main_;
};

TEST_F(PopupFactoryTest, EachPopupIsMadeOnceAndHidden) {
  // The order matters: the dispatch command getter must come after the dispatch command maker,
  // because it is expected to find that window already there.
  const std::pair<const char*, std::function<void(CTrakonDlg&)>> makers[] = {
      {"device information", [](CTrakonDlg& m) { m.CreateDevInfoDlg(); }},
      {"device upgrade", [](CTrakonDlg& m) { m.CreateEquipmentPromoteDlg(); }},
      {"file upgrade", [](CTrakonDlg& m) { m.CreateDevUpgradeDlg(); }},
      {"send file", [](CTrakonDlg& m) { m.CreateSendFileToDevDlg(); }},
      {"SMS command", [](CTrakonDlg& m) { m.CreateDevSendMessageDlg(); }},
      {"dispatch command", [](CTrakonDlg& m) { m.CreateSendCmdDlg(); }},
      {"dispatch command getter", [](CTrakonDlg& m) { m.GetSendCmdDlg(); }},
      {"alarm pictures", [](CTrakonDlg& m) { m.CreateAlarmPicDlg(); }},
      {"SMS sending", [](CTrakonDlg& m) { m.GetSendSMSDlg(); }},
      {"track-in-fence search", [](CTrakonDlg& m) { m.CreateDevSearchFenceDlg(); }},
      {"device fences", [](CTrakonDlg& m) { m.CreateDevFenceDlg(); }},
      {"push-to-talk", [](CTrakonDlg& m) { m.CreateZephTalkBackDlg(); }},
      {"text command", [](CTrakonDlg& m) { m.CreateCmdSendDlg(); }},
      {"transparent data", [](CTrakonDlg& m) { m.CreateTransDataSendDlg(); }},
      {"area upload", [](CTrakonDlg& m) { m.CreateAreaUploadDlg(); }},
  };
  for (const auto& [name, make] : makers) {
    SCOPED_TRACE(name);
    // Windows from earlier rows stay alive, so each row compares with its own starting set instead
    // of expecting a fixed total.
    const std::set<HWND> before = ThreadWindows();
    make(main_);
    std::set<HWND> made = ThreadWindows();
    for (HWND old : before) made.erase(old);
    const bool sameAsEarlierMaker = std::string(name) == "dispatch command getter";
    ASSERT_EQ(made.size(), sameAsEarlierMaker ? 0u : 1u);
    if (!made.empty()) {
      EXPECT_FALSE(IsWindowVisible(*made.begin()));
    }
    make(main_);
    // With 3 dialogs before and 1 made, the total must still be 4 after the second call. For the
    // getter row, which makes none, it stays at the starting count.
    EXPECT_EQ(ThreadWindows().size(), before.size() + made.size()) << "a second call makes nothing";
  }
  // Relies on the loop above having made the alarm picture window; with no pictures its counter
  // reads 0/0.
  EXPECT_EQ(main_.GetAlarmPicDlg()->GetCounterText(), L"0/0");
}

TEST_F(PopupFactoryTest, TextAndTransparentDataAreTwoWindowsOfOneClass) {
  main_.CreateCmdSendDlg();
  main_.CreateTransDataSendDlg();
  ASSERT_NE(main_.GetCmdSendDlg(), nullptr);
  ASSERT_NE(main_.GetTransDataSendDlg(), nullptr);
  EXPECT_NE(main_.GetCmdSendDlg(), main_.GetTransDataSendDlg());
  // The message type is what tells the two windows of the same class apart.
  EXPECT_EQ(main_.GetCmdSendDlg()->GetMsgType(), 1);
  EXPECT_EQ(main_.GetTransDataSendDlg()->GetMsgType(), 4096);
}

// The second device must change the content of the existing window, not bring up another: the
// pointer stays the same while the device id goes from 12 to 34.
TEST_F(PopupFactoryTest, ShowingTwoDevicesReusesOneWindowForTheSecond) {
  TestDevice first(12);
  TestDevice second(34);
  main_.ShowDevInfo(&first);
  CDlgDevInfo* window = main_.GetDevInfoDlg();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsWindowVisible());
  main_.ShowDevInfo(&second);
  EXPECT_EQ(main_.GetDevInfoDlg(), window);
  EXPECT_EQ(window->GetDevId(), 34);
}

TEST_F(PopupFactoryTest, ClosingHidesAndTheMainWindowsShutDownDestroys) {
  CDlgSendSMS* sms = main_.GetSendSMSDlg();
  main_.ShowDevFenceDlg();
  // The result tells whether the window was visible before the call, so the same call gives 0
  // first and 1 the second time.
  EXPECT_EQ(main_.ShowAreaUploadDlg(), 0) << "shown now";
  EXPECT_EQ(main_.ShowAreaUploadDlg(), 1) << "was visible";
  sms->ShowWindow(SW_SHOW);
  const HWND smsWindow = sms->GetSafeHwnd();
  // Closing only hides: the handle stays valid, and the getter later returns the same object
  // instead of making a new one.
  sms->SendMessage(WM_CLOSE);
  qt::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(smsWindow));
  EXPECT_FALSE(IsWindowVisible(smsWindow));
  EXPECT_EQ(main_.GetSendSMSDlg(), sms) << "the closed window comes back";

  main_.HideAllWindows();
  for (HWND popup : ThreadWindows()) {
    // The main window is itself a dialog of this thread and turns up in the list; the check is for
    // the pop-ups only.
    if (popup != main_.GetSafeHwnd()) {
      EXPECT_FALSE(IsWindowVisible(popup));
    }
  }

  // The handles are taken before the main window goes, since destroyed windows no longer turn up
  // in an enumeration.
  const std::set<HWND> popups = ThreadWindows();
  main_.DestroyWindow();
  qt::PumpUntilIdle();
  for (HWND popup : popups) EXPECT_FALSE(IsWindow(popup));
}

TEST_F(PopupFactoryTest, AWindowMovedToAnotherMonitorTakesTheFirstThatIsNotPrimary) {
  struct Case {
    const char* name;
    std::vector<qw::MonitorLayout> monitors;
    int full;
    RECT expected;
  };
  const RECT primary{0, 0, 1600, 1200};
  const RECT second{1600, 0, 3200, 1200};
  // An inset window keeps 200 pixels free on each side: the second monitor spans 1600 to 3200,
  // which gives 1800 to 3000 across and 200 to 1000 down. With a single monitor the window falls
  // back to the primary one.
  const Case cases[] = {
      {"one monitor, inset", {{primary}}, 0, {200, 200, 1400, 1000}},
      {"one monitor, full", {{primary}}, 1, primary},
      {"two monitors, inset", {{primary}, {second}}, 0, {1800, 200, 3000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qw::SetMonitors(c.monitors);
    CWnd child;
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), L"", WS_CHILD, CRect(0, 0, 50, 50), &main_, 1));
    main_.MoveToOtherMonitor(&child, c.full);
    // The window starts as a child of the main window. Being its own root afterwards shows that it
    // was detached, so its rectangle can be compared in screen coordinates.
    EXPECT_EQ(GetAncestor(child.GetSafeHwnd(), GA_ROOT), child.GetSafeHwnd()) << "a top-level window now";
    CRect placed;
    child.GetWindowRect(&placed);
    EXPECT_TRUE(EqualRect(&placed, &c.expected));
    EXPECT_TRUE(child.IsWindowVisible());
    EXPECT_TRUE(GetWindowLongW(main_.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    child.DestroyWindow();
  }
  // The layout belongs to the desktop, not to the fixture, so the last case's monitors would
  // otherwise carry over into later tests.
  qw::SetMonitors({});
}

TEST_F(PopupFactoryTest, TheMainWindowIsPlacedOnTheMonitorUnderTheCursor) {
  struct Case {
    const char* name;
    std::vector<qw::MonitorLayout> monitors;
    POINT cursor;
    BOOL maximised;
    RECT expected;
  };
  const RECT primary{0, 0, 1600, 1200};
  const RECT second{1600, 0, 3200, 1200};
  // The task bar takes its height off the bottom of the primary monitor only. A maximised window
  // therefore stops above it there but fills the whole of the second monitor.
  const RECT primaryWork{0, 0, 1600, 1200 - qw::kTaskBarHeight};
  const Case cases[] = {
      {"cursor on the second monitor, maximised", {{primary}, {second}}, {2000, 500}, TRUE, second},
      {"cursor on the second monitor, normal", {{primary}, {second}}, {2000, 500}, FALSE, {1800, 200, 3000, 1000}},
      {"cursor on the primary monitor, maximised", {{primary}, {second}}, {100, 100}, TRUE, primaryWork},
      {"one monitor, maximised", {{primary}}, {100, 100}, TRUE, primaryWork},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qw::SetMonitors(c.monitors);
    // The cursor must be placed before the call, as it picks the monitor: x = 2000 lies within
    // 1600 to 3200, the second one.
    SetCursorPos(c.cursor.x, c.cursor.y);
    CDlgTopTag::PlaceMainWindow(&main_, c.maximised);
    CRect placed;
    main_.GetWindowRect(&placed);
    EXPECT_TRUE(EqualRect(&placed, &c.expected)) << placed.left << "," << placed.top << " " << placed.Width() << "x"
                                                 << placed.Height();
  }
  qw::SetMonitors({});
}

TEST(PopupTipText, ATextShorterThanItsTitleGetsTabs) {
  struct Case {
    int textLength;
    int titleLength;
    int tabs;
  };
  // One tab for every four characters the text falls short of its title, rounded up: 30 - 10 = 20
  // gives 5, 14 - 10 = 4 gives 1, and 15 - 10 = 5 gives 2. A text as long as its title, or longer,
  // gets none.
  const Case cases[] = {{10, 30, 5}, {10, 11, 1}, {10, 14, 1}, {10, 15, 2}, {10, 10, 0}, {30, 10, 0}, {0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.textLength << " under " << c.titleLength);
    const CString text(L'a', c.textLength);
    const CString padded = CTrakonDlg::PadTipText(text, CString(L'T', c.titleLength));
    EXPECT_EQ(padded, text + CString(L'\t', c.tabs));
  }
}

TEST_F(PopupFactoryTest, ThePassingNoticeIsOwnedByTheMainWindowAndGoesAfterFiveSeconds) {
  qt::ManualClock clock;
  // Lists windows of every class, so the notice is found whether or not it is a dialog.
  const std::set<HWND> before = ThreadWindows(false);
  main_.ShowPopupTip(L"Channel 1: recording started", L"Vehicle 12");
  std::set<HWND> shown = ThreadWindows(false);
  for (HWND old : before) shown.erase(old);
  ASSERT_EQ(shown.size(), 1u);
  const HWND notice = *shown.begin();
  EXPECT_TRUE(IsWindowVisible(notice));
  EXPECT_EQ(GetWindow(notice, GW_OWNER), main_.GetSafeHwnd());
  // The two waits straddle the five seconds: the notice must still exist at 4900 ms and be gone by
  // 5100 ms.
  qt::PumpFor(4900);
  EXPECT_TRUE(IsWindow(notice));
  qt::PumpFor(200);
  EXPECT_FALSE(IsWindow(notice));
}

// Builds an area with all other fields zero. strncpy adds no NUL when the text fills its field, so
// short names are what this helper is for; the full-field case is written by hand below.
_tagMyMapInfo Area(int id, const char* name, const char* text) {
  _tagMyMapInfo area{};
  area.Info.nId = id;
  area.Info.nAreaType = 2;
  strncpy(area.Info.szName, name, sizeof(area.Info.szName));
  strncpy(area.Info.szDesc, text, sizeof(area.Info.szDesc));
  return area;
}

// The area-upload rows follow the store only while the window is made; a
// row is found again by the area's id.
TEST_F(PopupFactoryTest, AreaUploadRowsAreKeyedByTheAreasId) {
  const _tagMyMapInfo first = Area(41, "Depot", "north gate");
  // The window does not exist yet, so this row is dropped, and the list is still empty once the
  // window has been made.
  main_.AddAreaUploadRow(&first);
  main_.CreateAreaUploadDlg();
  CListCtrl& list = main_.GetAreaUploadDlg()->GetAreaList();
  EXPECT_EQ(list.GetItemCount(), 0);

  main_.AddAreaUploadRow(&first);
  const _tagMyMapInfo second = Area(42, "Yard", "");
  main_.AddAreaUploadRow(&second);
  // A name that fills its field has no NUL of its own.
  _tagMyMapInfo renamed = Area(41, "", "south gate");
  memset(renamed.Info.szName, 'Q', sizeof(renamed.Info.szName));
  main_.UpdateAreaUploadRow(&renamed);
  // An update with an id that has no row must not add one, so the count below stays at two.
  const _tagMyMapInfo unknown = Area(99, "Nowhere", "");
  main_.UpdateAreaUploadRow(&unknown);

  ASSERT_EQ(list.GetItemCount(), 2);
  // The item data holds the area's id, which is how the update of area 41 reaches row 0 and leaves
  // row 1 alone.
  EXPECT_EQ(list.GetItemData(0), 41u);
  // The name must end at the field's 32 characters and not run on into the data behind it.
  EXPECT_EQ(list.GetItemText(0, CDlgAreaUpload::COL_NAME), CString(std::string(32, 'Q').c_str()));
  EXPECT_EQ(list.GetItemText(0, CDlgAreaUpload::COL_TEXT), L"south gate");
  EXPECT_EQ(list.GetItemData(1), 42u);
  EXPECT_EQ(list.GetItemText(1, CDlgAreaUpload::COL_NAME), L"Yard");
}

// A main window with its panes but without the rest of the start-up: it calls CDialog's
// OnInitDialog directly, passing over the one in CTrakonDlg.
class CPanedMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CreatePanes();
    return TRUE;
  }
};

// Reads the window's own style bit. IsWindowVisible also needs every parent to be visible, and the
// main window is never shown here, so it could not tell a hidden pane from a shown one.
bool HasVisibleStyle(CWnd* wnd) { return (wnd->GetStyle() & WS_VISIBLE) != 0; }

// Closing hides the video and the map before the window goes; the container
// around them stays as it is.
TEST(MainWindowClose, HidesThePreviewAndTheMapButNotTheirContainer) {
  shelltest::UseTestFolders();
  CPanedMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  qt::PumpUntilIdle();
  CDlgMain* container = main.GetDlgMain();
  ASSERT_NE(container, nullptr);
  // Both panes are shown first, so that finding them hidden afterwards is the work of the close.
  container->GetPanePreview()->ShowWindow(SW_SHOW);
  container->GetMapManager()->ShowWindow(SW_SHOW);
  main.SendMessage(WM_CLOSE);
  EXPECT_FALSE(HasVisibleStyle(container->GetPanePreview()));
  EXPECT_FALSE(HasVisibleStyle(container->GetMapManager()));
  EXPECT_TRUE(HasVisibleStyle(container));
  if (main.GetSafeHwnd()) main.DestroyWindow();
  qt::PumpUntilIdle();
}

}  // namespace
