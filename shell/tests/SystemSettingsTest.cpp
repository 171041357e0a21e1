// The settings hosts: the tabs follow the pages the user may see, in order and
// with consecutive keys; a tab shows its page alone; the system-setup pane
// hands the vehicle chosen for it to its linkage page; a restart a page asked
// for closes the main window when the settings window goes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CxLongTextButton.h"
#include "DlgLinkageAlarm.h"
#include "DlgSysCtrlMax.h"
#include "DlgSystemSet.h"
#include "DlgSystemSetMax.h"
#include "DlgSystemSetup.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "ShellTestSupport.h"
#include "TrakonDlg.h"
#include "UserPrivilegeManger.h"
#include "VekClientApp.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"

namespace {

// Gives each test a main window, English texts and a map flag that starts off. Rights, client
// function flags and the restart flag live in objects shared by the whole process, so what a test
// changes there has to be put back.
class SystemSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    SetMapFlag(0);
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
  }
  void TearDown() override {
    // Unrestricted with an empty list means every right, as in the first case of the tab table.
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    SetMapFlag(1);
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // Every client function on (as before a login), the map as asked.
  static void SetMapFlag(int on) {
    // Entry 5 is the map flag, and it decides whether the tab titled 39015 appears. Entries 11 and
    // 12 stay off whatever is asked.
    tagClientFuncFlags flags;
    memset(flags.flags, 1, sizeof(flags.flags));
    flags.flags[11] = flags.flags[12] = 0;
    flags.flags[5] = static_cast<uint8_t>(on);
    CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);
  }

  // Asks the strip for keys 0 up to the page count. This needs consecutive keys: a gap would leave
  // a key without a tab to read the text from.
  static std::vector<CString> TabTexts(CDlgSystemSetMax* container) {
    std::vector<CString> texts;
    for (int key = 0; key < container->GetPageCount(); ++key) {
      CString text;
      container->GetStrip()->GetTab(key)->GetWindowText(text);
      texts.push_back(text);
    }
    return texts;
  }

  // Declared before the main window, so the English texts are in place before it is constructed
  // and go only after it is destroyed.
  shelltest::EnglishTexts english_;
  // Counts the requests to close it in closes, which the restart test reads.
  shelltest::CCloseCounting<shelltest::CBareMainWindow> main_;
};

// Compared with the first case, the second loses only the tab titled 80009, and the third gains
// 39015 in third place without disturbing the order of the rest.
TEST_F(SystemSettingsTest, TabsFollowThePagesTheUserMaySee) {
  struct Case {
    const char* name;
    int restricted;
    const char* rights;
    int mapFlag;
    std::vector<int> titles;
  } const cases[] = {
      {"every right", 0, "", 0, {39002, 39004, 33042, 80009, 84603, 84608}},
      {"no logo right", 1, "663", 0, {39002, 39004, 33042, 84603, 84608}},
      {"the map on", 0, "", 1, {39002, 39004, 39015, 33042, 80009, 84603, 84608}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rights and flags are set before the window is created, as its tabs are read straight after
    // creation.
    CUserPrivilegeManger::GetInstance()->SetPrivilege(c.restricted, c.rights);
    SetMapFlag(c.mapFlag);
    CDlgSystemSet settings(&main_);
    ASSERT_TRUE(settings.Create(CDlgSystemSet::IDD, &main_));
    std::vector<CString> wanted;
    for (int title : c.titles) wanted.push_back(LangText(title));
    EXPECT_EQ(TabTexts(settings.GetContainer()), wanted);
    settings.DestroyWindow();
  }
}

TEST_F(SystemSettingsTest, TheSetupPaneCarriesTheVideoAndMapPagesBeforeTheAlarmPages) {
  for (int mapFlag : {0, 1}) {
    SCOPED_TRACE(mapFlag);
    SetMapFlag(mapFlag);
    CDlgSystemSetup setup(&main_);
    ASSERT_TRUE(setup.Create(CDlgSystemSetup::IDD, &main_));
    std::vector<CString> wanted{LangText(39002), LangText(39004)};
    // With the map on the expected order is 39002, 39004, 39015, 30003, 81015, 27086; with it off
    // the third one drops out and the others close up.
    if (mapFlag != 0) wanted.push_back(LangText(39015));
    for (int title : {30003, 81015, 27086}) wanted.push_back(LangText(title));
    EXPECT_EQ(TabTexts(setup.GetContainer()), wanted);
    setup.DestroyWindow();
  }
}

TEST_F(SystemSettingsTest, ATabShowsItsPageAlone) {
  CDlgSystemSet settings(&main_);
  ASSERT_TRUE(settings.Create(CDlgSystemSet::IDD, &main_));
  CDlgSystemSetMax* container = settings.GetContainer();
  // Six is the count for every right with the map off, the state SetUp and the previous TearDown
  // leave.
  ASSERT_EQ(container->GetPageCount(), 6);
  // Collects the ids of the shown pages, leaving out the tab strip, which is a child of the
  // container too. It reads each child's own WS_VISIBLE style because IsWindowVisible would also
  // depend on the parents being shown.
  auto visiblePages = [&] {
    std::vector<int> shown;
    for (CWnd* child = container->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
      if (child != container->GetStrip() && (child->GetStyle() & WS_VISIBLE) != 0) shown.push_back(child->GetDlgCtrlID());
    }
    return shown;
  };
  EXPECT_EQ(container->GetCurrentPage(), 0) << "the first page opens";
  const std::vector<int> first = visiblePages();
  ASSERT_EQ(first.size(), 1u);
  // Key 0 is left out on purpose: it opens first, so its tab must be found released after every
  // one of these clicks.
  for (int key : {5, 2, 1}) {
    // A click reaches the strip as a command whose id is the first tab's id plus the key, so key 5
    // sends ID_TAB_FIRST + 5.
    container->GetStrip()->SendMessage(WM_COMMAND, CDlgSysCtrlMax::ID_TAB_FIRST + key);
    EXPECT_EQ(container->GetCurrentPage(), key);
    EXPECT_EQ(visiblePages().size(), 1u) << key;
    EXPECT_TRUE(container->GetStrip()->GetTab(key)->IsLatched());
    EXPECT_FALSE(container->GetStrip()->GetTab(0)->IsLatched());
  }
  settings.DestroyWindow();
}

// The logo page's template is taller than the window's own: the window grows
// so that no page loses a line under the container's edge.
TEST_F(SystemSettingsTest, EveryPageShowsAllItsControlsInsideTheWindow) {
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  CDlgSystemSet settings(&main_);
  ASSERT_TRUE(settings.Create(CDlgSystemSet::IDD, &main_));
  CDlgSystemSetMax* container = settings.GetContainer();
  CRect shown;
  container->GetClientRect(&shown);
  int pages = 0;
  // Hidden pages are measured as well, since a window keeps its rectangle while hidden, so no tab
  // has to be opened.
  for (CWnd* page = container->GetWindow(GW_CHILD); page != nullptr; page = page->GetWindow(GW_HWNDNEXT)) {
    if (page == container->GetStrip()) continue;
    ++pages;
    for (CWnd* control = page->GetWindow(GW_CHILD); control != nullptr; control = control->GetWindow(GW_HWNDNEXT)) {
      if ((control->GetStyle() & WS_VISIBLE) == 0) continue;
      CRect rect;
      control->GetWindowRect(&rect);
      // GetWindowRect answers in screen coordinates, so the rectangle is moved into the
      // container's before it is compared with its client area.
      container->ScreenToClient(&rect);
      EXPECT_TRUE(rect.left >= shown.left && rect.top >= shown.top && rect.right <= shown.right &&
                  rect.bottom <= shown.bottom)
          << "page " << page->GetDlgCtrlID() << " control " << control->GetDlgCtrlID() << " at " << rect.top << ".."
          << rect.bottom << " of " << shown.bottom;
    }
  }
  // Shows that the walk met every page; without it, a container with no children would pass.
  EXPECT_EQ(pages, container->GetPageCount());
  settings.DestroyWindow();
}

TEST_F(SystemSettingsTest, TheSetupPaneHandsTheChosenVehicleToItsLinkagePage) {
  CDlgSystemSetup setup(&main_);
  ASSERT_TRUE(setup.Create(CDlgSystemSetup::IDD, &main_));
  EXPECT_EQ(TabTexts(setup.GetContainer()), (std::vector<CString>{LangText(39002), LangText(39004), LangText(30003),
                                                                   LangText(81015), LangText(27086)}));
  CWnd* save = setup.GetLinkagePage()->GetDlgItem(CDlgLinkageAlarm::IDC_SAVE);
  ASSERT_NE(save, nullptr);
  // The linkage page's Save button serves as the sign of whether the page has a vehicle.
  EXPECT_FALSE(save->IsWindowEnabled()) << "no vehicle yet";
  CVehicleBase* vehicle = qt::AddFleetVehicle("Setup 1", {});
  setup.SendMessage(WM_SYSSETUP_QUERY_DONE, 0, reinterpret_cast<LPARAM>(vehicle));
  qt::PumpUntilIdle();
  EXPECT_TRUE(save->IsWindowEnabled());
  setup.DestroyWindow();
}

TEST_F(SystemSettingsTest, ARestartAskedForClosesTheMainWindowWhenTheSettingsGo) {
  for (const bool confirmed : {false, true}) {
    SCOPED_TRACE(confirmed);
    CVekClientApp::GetInstance()->SetRestart(0);
    main_.closes = 0;
    CDlgSystemSet settings(&main_);
    ASSERT_TRUE(settings.Create(CDlgSystemSet::IDD, &main_));
    qt::ModalCloser closer;
    // Armed before the question is asked: AskRestart opens it as a modal box and would otherwise
    // wait for an answer that never comes.
    closer.CloseNext(confirmed ? IDOK : IDCANCEL);
    main_.AskRestart(1, 1);
    // The answer alone is not expected to close the main window; closes is read only after the
    // settings window has gone and the queue has been pumped.
    settings.DestroyWindow();
    qt::PumpUntilIdle();
    EXPECT_EQ(CVekClientApp::GetInstance()->IsRestart(), confirmed ? 1 : 0);
    EXPECT_EQ(main_.closes, confirmed ? 1 : 0);
    main_.AskRestart(0, 1);
  }
  // The flag belongs to the application object, so a confirmed restart would otherwise still be
  // set for the tests that follow.
  CVekClientApp::GetInstance()->SetRestart(0);
}

}  // namespace
