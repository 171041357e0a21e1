/*
 * Checks which items the view, settings and system menus get for given rights, flags and settings,
 * and how the top bar opens a menu, closes it and acts on what is picked. Menu contents are tested
 * on popups that CMenuManager fills directly and that are then turned into plain id lists.
 * Behaviour is tested on a real bar window: messages are sent to it, and the results are read from
 * the layout, the stored settings and the count of modal windows closed. Rights and the stored
 * layout live in singletons that outlast a test, so tests set them before use and put them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChromeFixture.h"
#include "ConfigNames.h"
#include "DlgPaneVehicleAlarm.h"
#include "DlgTopTag.h"
#include "MenuCommandIds.h"
#include "MenuManager.h"
#include "PluginReportMgr.h"
#include "UserPrivilegeManger.h"
#include "JT809Request.h"
#include "qt/ConfigSetting.h"
#include "qt/ModalCloser.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"
#include "wirox_testhook.h"


namespace {

constexpr int SEP = 0;

// Item ids from the top, SEP for a separator, and the ids carrying a check mark.
struct MenuContent {
  std::vector<int> ids;
  std::vector<int> checked;
};

// Walks the items by position but asks for each mark by id. The result holds plain numbers and no
// handle, so it stays valid after the menu is destroyed.
MenuContent ContentOf(HMENU handle) {
  CMenu* menu = CMenu::FromHandle(handle);
  MenuContent content;
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    const int id = static_cast<int>(menu->GetMenuItemID(i));
    content.ids.push_back(id);
    // A separator has the id 0 and a menu may hold several, so a lookup by command could not tell
    // them apart; they are left out of the marks.
    if (id != SEP && (menu->GetMenuState(static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED)) {
      content.checked.push_back(id);
    }
  }
  return content;
}


// A bar with two plug-in pages that, while its menu is open, moves the mouse
// to the next planned point each time the menu loop falls idle.
class CMenuTopTag : public CDlgTopTag {
 public:
  using CDlgTopTag::CDlgTopTag;
  enum Target { ON_BUTTON, ON_MENU, AWAY };
  // One target per idle call, used in order. Left empty by the tests that do not steer the mouse.
  std::vector<Target> plan;
  // What GetOpenMenu returned at each idle call. Its length also picks the next entry of the plan.
  std::vector<int> openAtIdle;
  MenuContent opened;

 protected:
  std::vector<CPagePluginButton> QueryPagePlugins() override {
    return {{L"a.jpg", L"a.jpg", L"Page 0"}, {L"b.jpg", L"b.jpg", L"Page 1"}};
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Here wParam is the handle of the popup about to be shown. Its content is copied at once,
    // because the handle may be gone when the test compares.
    if (message == WM_INITMENUPOPUP) opened = ContentOf(reinterpret_cast<HMENU>(wParam));
    const LRESULT result = CDlgTopTag::WindowProc(message, wParam, lParam);
    // The base class handles the idle call first, so the recorded state is the one it leaves
    // behind, and the next mouse move follows only then. For a menu, lParam is the menu's own
    // window.
    if (message == WM_ENTERIDLE) MoveOn(reinterpret_cast<HWND>(lParam));
    return result;
  }

 private:
  // With a plan of three, idle calls one to three each move the mouse, four and five are only
  // recorded, and the sixth ends the menu. The two spare calls leave room for the bar to close the
  // menu itself.
  void MoveOn(HWND menuWindow) {
    openAtIdle.push_back(GetOpenMenu());
    if (openAtIdle.size() > plan.size() + 2) {
      EndMenu();  // the plan did not close it: do not hang
      return;
    }
    if (openAtIdle.size() > plan.size()) return;
    CRect rect;
    if (plan[openAtIdle.size() - 1] == ON_BUTTON) {
      GetDlgItem(IDC_MENU_VIEW)->GetWindowRect(&rect);
    } else {
      ::GetWindowRect(menuWindow, &rect);
    }
    // AWAY is 200 pixels left of the menu and 200 below its lower edge: a menu window from (1000,
    // 40) to (1200, 300) gives (800, 500).
    const CPoint point = plan[openAtIdle.size() - 1] == AWAY ? CPoint(rect.left - 200, rect.bottom + 200)
                                                             : rect.CenterPoint();
    qw::InjectMouse(qw::MouseKind::Move, point.x, point.y);
  }
};

class TopBarMenuTest : public ChromeFixture {
 protected:
  void SetUp() override {
    ChromeFixture::SetUp();
    // A 0 with an empty list stands for every right, as in the settings table below, so each test
    // starts unrestricted whatever ran before.
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    bar_ = std::make_unique<CMenuTopTag>(&main_);
    ASSERT_TRUE(bar_->Create(CDlgTopTag::IDD, &main_));
    bar_->MoveWindow(0, 0, 1400, 68);
    bar_->ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
    ASSERT_TRUE(menu_.CreatePopupMenu());
  }
  void TearDown() override {
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    // The bar is a child of main_, so its window goes before the base class tears down. The handle
    // check covers a Create that failed.
    if (bar_ && bar_->GetSafeHwnd()) bar_->DestroyWindow();
    ChromeFixture::TearDown();
  }
  MenuContent View(int layout, int sub) {
    CMenu menu;
    menu.CreatePopupMenu();
    CMenuManager::GetInstance()->BuildViewMenu(&menu, layout, sub);
    // The ids are copied out before the local menu is destroyed on return.
    return ContentOf(menu);
  }
  // Follows the manager's own plug-in count, not the two pages of CMenuTopTag. A count of 2 gives
  // the base id and the base id plus one.
  static std::vector<int> PluginIds() {
    std::vector<int> ids;
    for (int i = 0; i < CPluginReportMgr::GetInstance()->GetCount(); ++i) ids.push_back(ID_VIEW_PLUGIN_BASE + i);
    return ids;
  }
  static std::vector<int> Join(std::vector<int> head, const std::vector<int>& middle, const std::vector<int>& tail) {
    head.insert(head.end(), middle.begin(), middle.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  }
  void Command(UINT id) {
    // A high word of 0 and a null window handle give the message the form of a menu pick.
    bar_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    qt::PumpUntilIdle();
  }

  std::unique_ptr<CMenuTopTag> bar_;
  CMenu menu_;
};

// ---- The menus' items ----------------------------------------------------------------------------

TEST_F(TopBarMenuTest, ViewMenuFollowsFunctionsRightsAndTheCurrentPage) {
  const std::vector<int> tail = {SEP, ID_VIEW_REAL_STATUS, SEP, ID_VIEW_FULL_SCREEN, SEP, ID_APP_ABOUT};
  const std::vector<int> layouts = {ID_VIEW_MAP, ID_VIEW_VIDEO, ID_VIEW_MAP_VIDEO, ID_VIEW_VIDEO_MAP};
  const std::vector<int> plugins = PluginIds();

  SetFlag(11, 0);  // no plug-in pages
  // Layout numbers do not follow the order of the items: 0 ticks the video item, 1 the map, 2
  // video-map and 3 map-video.
  MenuContent content = View(3, 0);
  EXPECT_EQ(Join(layouts, {SEP, ID_VIEW_TRACK, ID_VIEW_RECORD}, tail), content.ids);
  EXPECT_EQ((std::vector<int>{ID_VIEW_MAP_VIDEO, ID_VIEW_REAL_STATUS}), content.checked);

  // The track page ticks the real-time status only while its bottom is shown.
  Layout()->SetTrackBottomShown(0);
  EXPECT_EQ((std::vector<int>{ID_VIEW_TRACK}), View(4, 0).checked);
  {
    // With ShowRealRun at 0, layout 4 still has the status tick because its bottom is shown, while
    // layout 5 has none.
    qt::ConfigValue realRun(SECTION_CLIENT_LAYOUT, L"ShowRealRun", 0, 1);
    Layout()->SetTrackBottomShown(1);
    EXPECT_EQ((std::vector<int>{ID_VIEW_TRACK, ID_VIEW_REAL_STATUS}), View(4, 0).checked);
    EXPECT_EQ((std::vector<int>{ID_VIEW_RECORD}), View(5, 0).checked);
  }

  SetFlag(11, 1);  // plug-in pages on: they follow the record item without a separator
  EXPECT_EQ(Join(layouts, Join({SEP, ID_VIEW_TRACK, ID_VIEW_RECORD}, plugins, {}), tail), View(0, 0).ids);
  // Without the track and record rights one separator leads the plug-in items.
  CUserPrivilegeManger::GetInstance()->SetPrivilege(1, "613,621");
  EXPECT_EQ(Join(layouts, Join({SEP}, plugins, {}), tail), View(1, 0).ids);
  EXPECT_EQ((std::vector<int>{ID_VIEW_MAP, ID_VIEW_REAL_STATUS}), View(1, 0).checked);

  SetFlag(5, 0);  // no map: the single video item
  // The rights set above still hold, so track and record stay out and a single separator parts the
  // video item from the plug-ins.
  EXPECT_EQ(Join({ID_VIEW_VIDEO, SEP}, plugins, tail), View(0, 0).ids);
  EXPECT_EQ((std::vector<int>{ID_VIEW_VIDEO, ID_VIEW_REAL_STATUS}), View(0, 0).checked);

  qt::ConfigValue basic(SECTION_CUSTOM, L"IS_SHOW_BASICINFO", 1, 0);
  qt::ConfigValue alarms(SECTION_CUSTOM, L"IS_SHOW_VEHICLE_ALARM", 1, 0);
  // Each of the two extra items brings a separator of its own, and both go between full screen and
  // about.
  EXPECT_EQ(Join({ID_VIEW_VIDEO, SEP}, plugins,
                 {SEP, ID_VIEW_REAL_STATUS, SEP, ID_VIEW_FULL_SCREEN, SEP, ID_VIEW_BASIC_INFO, SEP,
                  ID_VIEW_VEHICLE_ALARM, SEP, ID_APP_ABOUT}),
            View(0, 0).ids);
}

TEST_F(TopBarMenuTest, SystemAndSettingsMenusFollowRightsAndConfiguration) {
  const struct {
    const char* rights;  // null: every right
    // A 1 turns on both settings at once: the fuel sensor item appears before the logo, and the
    // basic info item at the end.
    int oilAndBasic;
    std::vector<int> ids;
  } settings[] = {
      {nullptr, 0,
       {ID_SET_SYSTEM, SEP, ID_SET_RECORD, SEP, ID_SET_ALARM, SEP, ID_SET_ALARM_SHIELD, SEP, ID_SET_LOGO, SEP,
        ID_SET_HOTKEY}},
      {nullptr, 1,
       {ID_SET_SYSTEM, SEP, ID_SET_RECORD, SEP, ID_SET_ALARM, SEP, ID_SET_ALARM_SHIELD, SEP, ID_SET_FUEL_SENSOR, SEP,
        ID_SET_LOGO, SEP, ID_SET_HOTKEY, SEP, ID_VIEW_BASIC_INFO}},
      {"621", 0, {ID_SET_HOTKEY}},
      {"662,665", 0, {ID_SET_ALARM_SHIELD, SEP, ID_SET_LOGO, SEP, ID_SET_HOTKEY}},
  };
  // Separators stand only between items that are present: rights 662 and 665 give shield,
  // separator, logo, separator, hotkey, while 621 leaves the hotkey alone. The hotkey item is in
  // every row, whatever the rights.
  for (const auto& c : settings) {
    CUserPrivilegeManger::GetInstance()->SetPrivilege(c.rights != nullptr ? 1 : 0, c.rights != nullptr ? c.rights : "");
    qt::ConfigValue oil(SECTION_CONFIG, L"SHOW_OIL_SETUP_MENU", c.oilAndBasic, 0);
    qt::ConfigValue basic(SECTION_CUSTOM, L"IS_SHOW_BASICINFO", c.oilAndBasic, 0);
    CMenu menu;
    menu.CreatePopupMenu();
    CMenuManager::GetInstance()->BuildSettingsMenu(&menu);
    EXPECT_EQ(c.ids, ContentOf(menu).ids) << (c.rights ? c.rights : "all");
  }
  // The rights of the last row above are still in force, so in both passes only the setting
  // changes: 1 puts the password item and a separator in front, 0 leaves about and exit.
  for (const int password : {1, 0}) {
    qt::ConfigValue modify(SECTION_CUSTOM, L"IS_SHOW_MODIFY_PASSWORD", password, 1);
    CMenu menu;
    menu.CreatePopupMenu();
    CMenuManager::GetInstance()->BuildSystemMenu(&menu);
    const std::vector<int> tail = {ID_APP_ABOUT, SEP, ID_MAIN_EXIT};
    EXPECT_EQ(password ? Join({ID_MAIN_CHANGE_PASSWORD, SEP}, tail, {}) : tail, ContentOf(menu).ids);
  }
}

// ---- Opening, closing and commands -----------------------------------------------------------------

TEST_F(TopBarMenuTest, HoveredMenuStaysWhileTheMouseIsOnItAndClosesWhenItLeaves) {
  qt::ManualClock clock;
  bar_->plan = {CMenuTopTag::ON_BUTTON, CMenuTopTag::ON_MENU, CMenuTopTag::AWAY};
  CRect button;
  bar_->GetDlgItem(CDlgTopTag::IDC_MENU_VIEW)->GetWindowRect(&button);
  qw::InjectMouse(qw::MouseKind::Move, button.CenterPoint().x, button.CenterPoint().y);
  qt::PumpUntilIdle();
  clock.Advance(50);  // the mouse rests on the button: the menu opens and runs its loop
  qt::PumpUntilIdle();
  // Idle once per planned move: the moves on the button and on the menu kept it
  // open, the move away closed it.
  EXPECT_EQ((std::vector<int>{CDlgTopTag::MENU_VIEW, CDlgTopTag::MENU_VIEW, CDlgTopTag::MENU_VIEW}), bar_->openAtIdle);
  EXPECT_EQ(CDlgTopTag::MENU_NONE, bar_->GetOpenMenu());
  // Only the ids are compared, since the ticks depend on the page that is current when the menu
  // opens.
  EXPECT_EQ(View(3, 0).ids, bar_->opened.ids);
}

TEST_F(TopBarMenuTest, MenuCommandsReachTheirWindowsAndPages) {
  CDlgPaneVehicleAlarm alarms(&main_);
  ASSERT_TRUE(alarms.Create(CDlgPaneVehicleAlarm::IDD, &main_));
  alarms.ShowWindow(SW_HIDE);
  {
    qt::ConfigValue shown(SECTION_CUSTOM, L"IS_SHOW_VEHICLE_ALARM", 1, 0);
    qt::ModalScript script;
    script.AnswerMenu(ID_VIEW_VEHICLE_ALARM);
    // The hover message is sent directly, without mouse or clock. The script is set up first,
    // because it has to answer the menu that this message opens.
    bar_->SendMessage(WM_MENU_BUTTON_HOVER, CDlgTopTag::IDC_MENU_VIEW, 0);
    qt::PumpUntilIdle();
    EXPECT_EQ(1u, script.Shown().size());
  }
  EXPECT_TRUE(alarms.IsWindowVisible());
  // The window is destroyed while its C++ object, a local of this test, still exists.
  alarms.DestroyWindow();

  const struct {
    UINT command;
    int layout;
    int sub;
    int stored;  // [CLIENT_LAYOUT] Layout afterwards; 9 when left alone
  } cases[] = {
      {ID_VIEW_MAP, 1, 0, 9},       {ID_VIEW_VIDEO, 0, 0, 9},      {ID_VIEW_MAP_VIDEO, 3, 0, 3},
      {ID_VIEW_VIDEO_MAP, 2, 0, 2}, {ID_VIEW_TRACK, 4, 0, 9},      {ID_VIEW_RECORD, 5, 0, 9},
      {ID_VIEW_PLUGIN_BASE + 1, 7, 1, 9}, {ID_VIEW_PLUGIN_FIRST_PAGE, 7, 0, 9},
      // A plug-in without a page of its own changes nothing.
      {ID_VIEW_PLUGIN_BASE + 5, 7, 0, 9},
  };
  // The rows run on one bar and build on each other: the last one expects layout 7 and sub 0
  // because the row before it left them there.
  for (const auto& c : cases) {
    // 9 is a marker that no row's command stores, so finding it afterwards means the setting was
    // not written. Only the two combined map and video layouts, 2 and 3, are stored.
    CConfigSelvoINI::GetInstance()->SetLayout(9);
    Command(c.command);
    EXPECT_EQ(c.layout, Layout()->GetLayout()) << c.command;
    EXPECT_EQ(c.sub, Layout()->GetLayoutSub()) << c.command;
    EXPECT_EQ(c.stored, CConfigSelvoINI::GetInstance()->GetLayout()) << c.command;
  }
  // Leaves a real layout in the shared settings instead of the marker.
  CConfigSelvoINI::GetInstance()->SetLayout(3);
}

// The settings commands and the parameters page's message each run one window
// modally.
TEST_F(TopBarMenuTest, SettingsCommandsRunTheirWindowsModally) {
  const struct {
    UINT message;
    WPARAM command;
  } cases[] = {
      {WM_COMMAND, ID_SET_SYSTEM},      {WM_COMMAND, ID_SET_ALARM}, {WM_COMMAND, ID_SET_ALARM_SHIELD},
      {WM_COMMAND, ID_SET_FUEL_SENSOR}, {WM_COMMAND, ID_SET_LOGO},  {WM_COMMAND, ID_SET_HOTKEY},
      {WM_TOPTAG_FUEL_SENSOR, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << " " << c.command);
    qt::ModalCloser closer;
    // Armed before the message is sent: the window runs modally inside SendMessage, which returns
    // only once the window has closed.
    closer.CloseNext(IDCANCEL);
    bar_->SendMessage(c.message, c.command, 0);
    qt::PumpUntilIdle();
    EXPECT_EQ(closer.Closed(), 1);
  }
}

// Every reply of the platform is released; only a real reply is reported.
TEST_F(TopBarMenuTest, PlatformRepliesAreShownAndReleased) {
  // Taken before the first reply is made. The test frees no reply itself, so coming back to this
  // count means the bar's handler released both.
  const int live = wiroxhook::LiveMCMessages();
  qt::ModalCloser closer;
  for (const int result : {0, 3}) {
    wiroxhook::MCMessage fields;
    fields.result = result;
    closer.CloseNext(IDOK);
    bar_->SendMessage(WM_JT809_REPLY, 0, reinterpret_cast<LPARAM>(wiroxhook::MakeMCMessage(fields)));
  }
  // A null reply must open no window, so no close is armed for it and the total stays at two.
  bar_->SendMessage(WM_JT809_REPLY, 0, 0);
  qt::PumpUntilIdle();
  EXPECT_EQ(2, closer.Closed());
  EXPECT_EQ(live, wiroxhook::LiveMCMessages());
}

}  // namespace
