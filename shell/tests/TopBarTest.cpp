/*
 * Drives a real top bar through its window messages and checks the outcome: which tab button is
 * latched, which page is visible, where the buttons stand, and what is kept in the layout and the
 * settings. Most tests build the bar with a chosen number of plug-in pages, press buttons by
 * command id and compare against a table. Template, flags and WinPos.ini have to be in place
 * before the bar is made, because its buttons are checked as they stand right after that. A test
 * that needs a second bar destroys the first one's window beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ChromeFixture.h"
#include "ChromeGeometry.h"
#include "DlgTopTag.h"
#include "VekClientApp.h"
#include "qt/InputDriver.h"

namespace {

// A bar whose client page plug-ins the test chooses.
class CTestTopTag : public CDlgTopTag {
 public:
  explicit CTestTopTag(CWnd* parent, int plugins) : CDlgTopTag(parent), m_nPlugins(plugins) {}

 protected:
  // The override takes effect only after construction, so the bar has to ask for its pages later
  // than in its own constructor.
  std::vector<CPagePluginButton> QueryPagePlugins() override {
    std::vector<CPagePluginButton> list;
    for (int i = 0; i < m_nPlugins; ++i) {
      CString caption;
      caption.Format(L"Page %d", i);
      list.push_back({L"top_tag_btn_other.jpg", L"top_tag_btn_other_over.jpg", caption});
    }
    return list;
  }

 private:
  int m_nPlugins;
};

class TopBarTest : public ChromeFixture {
 protected:
  // As the main window makes them: the vertical column is switched to its
  // mode before it is first placed.
  void MakeBar(int plugins = 2, bool vertical = false) {
    // When a test makes another bar, it has already destroyed the old window, so this assignment
    // deletes only the old C++ object.
    bar_ = std::make_unique<CTestTopTag>(&main_, plugins);
    ASSERT_TRUE(bar_->Create(CDlgTopTag::IDD, &main_));
    if (vertical) bar_->SetVerticalMode();
    bar_->MoveWindow(0, 0, vertical ? 107 : 1400, vertical ? 760 : 68);
    bar_->ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    if (bar_ && bar_->GetSafeHwnd()) bar_->DestroyWindow();
    ChromeFixture::TearDown();
  }

  // The cast is unchecked, so pass only ids of controls that the bar holds as CCxButton objects.
  CCxButton* Button(int id) { return static_cast<CCxButton*>(bar_->GetDlgItem(id)); }
  // Sends the command without needing a visible button, or any button at all. Some tests rely on
  // this to press a hidden tab or an id past the last plug-in.
  void Press(int id) { bar_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  // The command id of the one latched tab button, or 0.
  int LatchedButton() {
    int latched = 0;
    for (int id : {CDlgTopTag::IDC_TAB_MAP, CDlgTopTag::IDC_TAB_VIDEO, CDlgTopTag::IDC_TAB_RECORD,
                   CDlgTopTag::IDC_TAB_TRACK, CDlgTopTag::IDC_TAB_OTHER}) {
      // A second latched button turns the result into -1 and a third leaves it there. No table
      // expects -1, so two highlights at once fail the test.
      if (Button(id)->IsLatched()) latched = latched == 0 ? id : -1;
    }
    for (int i = 0; i < bar_->GetPluginButtonCount(); ++i) {
      if (bar_->GetPluginButton(i)->IsLatched()) latched = latched == 0 ? CDlgTopTag::kPluginCmdFirst + i : -1;
    }
    return latched;
  }

  std::unique_ptr<CTestTopTag> bar_;
};

TEST_F(TopBarTest, SwitchingHighlightsOneButtonAndShowsOnePage) {
  MakeBar(2);
  const struct {
    int tab, sub;
    int button;
    int page;
  } cases[] = {
      {0, 0, CDlgTopTag::IDC_TAB_VIDEO, kContainer},
      {1, 0, CDlgTopTag::IDC_TAB_MAP, kContainer},
      {2, 0, CDlgTopTag::IDC_TAB_VIDEO, kContainer},
      {3, 0, CDlgTopTag::IDC_TAB_MAP, kContainer},
      {4, 0, CDlgTopTag::IDC_TAB_TRACK, kTrack},
      {5, 0, CDlgTopTag::IDC_TAB_RECORD, kRecord},
      {6, 1, CDlgTopTag::kPluginCmdFirst + 1, kContainer},
      {7, 0, CDlgTopTag::kPluginCmdFirst, kPlugin0},
      {7, 1, CDlgTopTag::kPluginCmdFirst + 1, kPlugin1},
      // Past the plug-in pages and the page table: nothing selected, nothing shown.
      {7, 2, 0, -1},
      {7, 10, 0, -1},
      {7, 11, 0, -1},
      {7, -1, 0, -1},
      {6, 12, 0, kContainer},
      {20, 0, 0, -1},
      {-1, 0, 0, -1},
  };
  // One bar serves all rows, so each row also proves that the previous row's button was released
  // and its page hidden.
  for (const auto& c : cases) {
    bar_->SwitchMainTab(c.tab, c.sub);
    // The layout keeps both numbers just as given, even 20 or -1. Whether they select anything
    // shows only in the button and the page.
    EXPECT_EQ(Layout()->GetLayout(), c.tab);
    EXPECT_EQ(Layout()->GetLayoutSub(), c.sub);
    EXPECT_EQ(LatchedButton(), c.button) << c.tab << "/" << c.sub;
    EXPECT_EQ(VisiblePage(), c.page) << c.tab << "/" << c.sub;
  }
}

TEST_F(TopBarTest, TabButtonsChooseTheirTabAndRememberTheMapLayouts) {
  const struct {
    int mapFlag;
    int start;
    int button;
    int tab;
    int stored;  // [CLIENT_LAYOUT] Layout afterwards; 9 when left alone
  } cases[] = {
      {1, 0, CDlgTopTag::IDC_TAB_MAP, 3, 3},
      {1, 3, CDlgTopTag::IDC_TAB_VIDEO, 2, 2},
      {0, 3, CDlgTopTag::IDC_TAB_VIDEO, 0, 9},
      {0, 4, CDlgTopTag::IDC_TAB_MAP, 0, 9},
      {1, 0, CDlgTopTag::IDC_TAB_TRACK, 4, 9},
      {1, 0, CDlgTopTag::IDC_TAB_RECORD, 5, 9},
  };
  // With the map flag on, the map button leads from 0 to 3 and the video button from 3 to 2, and
  // both results are stored. With it off, both buttons end in 0 and nothing is stored, even though
  // the map button is hidden.
  for (const auto& c : cases) {
    SetFlag(5, static_cast<uint8_t>(c.mapFlag));
    MakeBar(0);
    EXPECT_EQ(Button(CDlgTopTag::IDC_TAB_MAP)->IsWindowVisible(), c.mapFlag != 0);
    bar_->SwitchMainTab(c.start, 0);
    // Set after the switch to the starting tab, so whatever is stored later comes from the button
    // press alone.
    CConfigSelvoINI::GetInstance()->SetLayout(9);
    Press(c.button);
    EXPECT_EQ(Layout()->GetLayout(), c.tab) << c.button << " from " << c.start;
    EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetLayout(), c.stored) << c.button << " from " << c.start;
    bar_->DestroyWindow();
  }
}

TEST_F(TopBarTest, TheCurrentTabsButtonDoesNotSwitchAgain) {
  MakeBar(2);
  bar_->SwitchMainTab(4, 0);
  // The page is hidden behind the bar's back as a probe: a second switch to the same tab would
  // show it again.
  Page(kTrack)->ShowWindow(SW_HIDE);
  Press(CDlgTopTag::IDC_TAB_TRACK);
  EXPECT_FALSE(Page(kTrack)->IsWindowVisible()) << "no second switch";
  bar_->SwitchMainTab(7, 1);
  Page(kPlugin1)->ShowWindow(SW_HIDE);
  Press(CDlgTopTag::kPluginCmdFirst + 1);
  EXPECT_FALSE(Page(kPlugin1)->IsWindowVisible());
  // The other plug-in's button still switches, so it is the matching sub-page, not tab 7 as such,
  // that made the press above do nothing.
  Press(CDlgTopTag::kPluginCmdFirst);
  EXPECT_EQ(VisiblePage(), kPlugin0);
}

TEST_F(TopBarTest, PlugInButtonsStopAtTheMainWindowsTenPages) {
  // Of the 13 pages offered, ten get a button, with command ids from kPluginCmdFirst to
  // kPluginCmdFirst + 9.
  MakeBar(13);
  ASSERT_EQ(bar_->GetPluginButtonCount(), CDlgTopTag::kMaxPluginPages);
  EXPECT_EQ(bar_->GetPluginButton(9)->GetDlgCtrlID(), CDlgTopTag::kPluginCmdFirst + 9);
  EXPECT_EQ(bar_->GetDlgItem(CDlgTopTag::kPluginCmdFirst + 10), nullptr);
  Press(CDlgTopTag::kPluginCmdFirst + 9);
  EXPECT_EQ(Layout()->GetLayout(), 7);
  EXPECT_EQ(Layout()->GetLayoutSub(), 9);
  EXPECT_EQ(LatchedButton(), CDlgTopTag::kPluginCmdFirst + 9);
  // Id + 12 belongs to a page that was offered but got no button, so sub-page 9 has to stay
  // selected.
  Press(CDlgTopTag::kPluginCmdFirst + 12);
  EXPECT_EQ(Layout()->GetLayoutSub(), 9) << "a command without a button switches nothing";
}

TEST_F(TopBarTest, EachTemplatePlacesTheTabsAndWindowButtons) {
  MakeBar(2);
  CRect size;
  Button(CDlgTopTag::IDC_TAB_MAP)->GetClientRect(&size);
  // With a width of 0 the expected rectangles would be empty and the comparisons below would prove
  // little.
  ASSERT_GT(size.Width(), 0);
  // Looks the buttons up anew at each call, because the bar is rebuilt twice below and pointers
  // into the old one would dangle.
  auto row = [this] {
    return std::vector<CWnd*>{Button(CDlgTopTag::IDC_TAB_MAP),    Button(CDlgTopTag::IDC_TAB_VIDEO),
                              Button(CDlgTopTag::IDC_TAB_TRACK),  Button(CDlgTopTag::IDC_TAB_RECORD),
                              bar_->GetPluginButton(0),           bar_->GetPluginButton(1),
                              Button(CDlgTopTag::IDC_TAB_OTHER)};
  };
  // The 7 is the number of buttons in the row. Each one starts its width plus 6 after the last, so
  // buttons 80 wide begin 86 apart.
  int x = TopTabRowStart(1, 0, CRect(0, 0, 1400, 68), 7, size.Width());
  for (CWnd* button : row()) {
    EXPECT_EQ(RectIn(bar_.get(), button), CRect(x, 10, x + size.Width(), 10 + size.Height()));
    EXPECT_TRUE(button->IsWindowVisible());
    x += size.Width() + 6;
  }
  EXPECT_FALSE(Button(CDlgTopTag::IDC_TAB_ADAS)->IsWindowVisible()) << "ADAS is switched off";
  EXPECT_EQ(RectIn(bar_.get(), Button(CDlgTopTag::IDC_MENU_VIEW)), CRect(1220, 20, 1240, 40));
  EXPECT_EQ(RectIn(bar_.get(), Button(CDlgTopTag::IDC_BTN_EXIT)), CRect(1340, 20, 1360, 40));

  // The title-bar template: the first bar keeps only its window buttons.
  bar_->DestroyWindow();
  // Chosen before MakeBar, which creates and places the buttons.
  CConfigSelvoINI::GetInstance()->SetUITemplet(1);
  MakeBar(2);
  for (CWnd* button : row()) EXPECT_FALSE(button->IsWindowVisible());
  EXPECT_EQ(RectIn(bar_.get(), Button(CDlgTopTag::IDC_BTN_RESTART)), CRect(1400 - 92, 3, 1400 - 72, 23));

  // ... and the second one is the vertical tab column.
  bar_->DestroyWindow();
  MakeBar(2, true);
  // The column starts at 145 with a gap of 1: buttons 48 high would begin at 145, 194 and 243.
  int y = 145;
  for (CWnd* button : row()) {
    EXPECT_EQ(RectIn(bar_.get(), button), CRect(0, y, size.Width(), y + size.Height()));
    EXPECT_TRUE(button->IsWindowVisible());
    y += size.Height() + 1;
  }
  EXPECT_FALSE(Button(CDlgTopTag::IDC_BTN_EXIT)->IsWindowVisible());
}

// The bar reads "WinPos.ini" of the current folder: the test writes it in a
// folder of its own, not in the one every test program starts in.
TEST_F(TopBarTest, WinPosIniMovesTheRowToTheRight) {
  const std::filesystem::path folder = shelltest::UseTestFolders() + "winpos";
  std::filesystem::create_directories(folder);
  // The stream is a temporary and closes at the end of this statement, so the text is on disk
  // before the bar reads it.
  std::ofstream(folder / "WinPos.ini") << "[IDD_DLG_TOP_TAG]\r\nTOP_DIRECTION=2\r\nTOP_APART_FRAME=30\r\n";
  const std::filesystem::path startFolder = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  MakeBar(0);
  // Put back straight after the bar is made. A failed ASSERT inside MakeBar returns only from
  // MakeBar, so this line still runs.
  std::filesystem::current_path(startFolder);
  const CRect other = RectIn(bar_.get(), Button(CDlgTopTag::IDC_TAB_OTHER));
  // The row ends with this button, and the 30 from the file is the gap to the bar's right edge:
  // 1400 - 30 = 1370.
  EXPECT_EQ(other.right, 1400 - 30);
}

// Answers every message tip that opens with the key of `g_tipKey`.
UINT g_tipKey = VK_ESCAPE;

LRESULT CALLBACK PressTipKey(int code, WPARAM wParam, LPARAM lParam) {
  // Stays empty for other hook codes, where wParam need not be a window, so the comparison below
  // then fails.
  wchar_t name[16] = {};
  if (code == HCBT_CREATEWND) GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
  // #32770 is the system's dialog class. The key is posted, not sent, because the window is still
  // being created and can take it only once its message loop runs.
  if (std::wstring(name) == L"#32770") PostMessageW(reinterpret_cast<HWND>(wParam), WM_KEYDOWN, g_tipKey, 0);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(TopBarTest, RestartAndExitCloseOnlyWhenConfirmed) {
  MakeBar(0);
  // Installed after the bar exists, so the windows of the bar itself never pass through it, and
  // limited to this thread.
  HHOOK hook = SetWindowsHookExW(WH_CBT, &PressTipKey, nullptr, GetCurrentThreadId());
  CVekClientApp::GetInstance()->SetRestart(0);
  const struct {
    int button;
    UINT key;
    int closes;
    int restart;
  } cases[] = {
      {CDlgTopTag::IDC_BTN_RESTART, VK_ESCAPE, 0, 0},
      {CDlgTopTag::IDC_BTN_EXIT, VK_ESCAPE, 0, 0},
      {CDlgTopTag::IDC_BTN_EXIT, VK_RETURN, 1, 0},
      {CDlgTopTag::IDC_BTN_RESTART, VK_RETURN, 1, 1},
  };
  // Restart with Enter comes last because it leaves the restart flag at 1, while the exit rows
  // before it expect 0.
  for (const auto& c : cases) {
    g_tipKey = c.key;
    main_.closes = 0;
    Press(c.button);
    qt::PumpUntilIdle();
    EXPECT_EQ(main_.closes, c.closes) << c.button << " key " << c.key;
    EXPECT_EQ(CVekClientApp::GetInstance()->IsRestart(), c.restart) << c.button << " key " << c.key;
  }
  // Without this the hook would go on answering the dialogs of later tests on this thread.
  UnhookWindowsHookEx(hook);
  CVekClientApp::GetInstance()->SetRestart(0);
}

// The client starts on the work area; the first Restore centres the window,
// a later one gives back the place the user had it in.
TEST_F(TopBarTest, RepositionTogglesBetweenWorkAreaAndTheLastNormalPlace) {
  MakeBar(0);
  RECT workArea;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
  const int cx = GetSystemMetrics(SM_CXFULLSCREEN);
  const int cy = GetSystemMetrics(SM_CYFULLSCREEN);
  main_.MoveWindow(&workArea);
  Layout()->SetRepositionMax(1);
  CRect placed;
  // The point is given in the bar's own coordinates; at a height of 5 it lies above the tab
  // buttons, which start at 10.
  bar_->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(700, 5));
  EXPECT_EQ(Layout()->IsRepositionMax(), 0);
  main_.GetWindowRect(&placed);
  // An eighth is left free on each side and a sixth above and below: 1920 by 1080 gives (240, 180)
  // to (1680, 900).
  EXPECT_EQ(placed, CRect(cx / 8, cy / 6, cx - cx / 8, cy - cy / 6));

  // Differs from the centred place, so the last check can tell whether the user's place or the
  // centred one came back.
  const CRect usersPlace(40, 30, 940, 630);
  main_.MoveWindow(&usersPlace);
  Press(CDlgTopTag::IDC_BTN_REPOSITION);
  EXPECT_EQ(Layout()->IsRepositionMax(), 1);
  main_.GetWindowRect(&placed);
  EXPECT_EQ(placed, CRect(workArea));
  Press(CDlgTopTag::IDC_BTN_REPOSITION);
  EXPECT_EQ(Layout()->IsRepositionMax(), 0);
  main_.GetWindowRect(&placed);
  EXPECT_EQ(placed, usersPlace);
}

}  // namespace
