// The other-settings pop-up: the buttons the user's rights allow, and the top
// bar's Other button bringing the one pop-up of the main window up centred.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <vector>

#include "DlgMsgTip.h"
#include "DlgOtherSet.h"
#include "DlgTopTag.h"
#include "Language.h"
#include "PathManager.h"
#include "ShellTestSupport.h"
#include "TrakonDlg.h"
#include "UserPrivilegeManger.h"
#include "qt/ModalCloser.h"
#include "qt/ProcessRecorder.h"
#include "qt/Pump.h"

namespace {

class OtherSetPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
  }
  void TearDown() override {
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  shelltest::EnglishTexts english_;
  shelltest::CBareMainWindow main_;
};

TEST_F(OtherSetPopupTest, ButtonsFollowTheRightsAndTheWebClientIsAlwaysOpen) {
  const int buttons[] = {CDlgOtherSet::IDC_ALARM_LINKAGE, CDlgOtherSet::IDC_ALARM_SHIELD, CDlgOtherSet::IDC_SYSTEM,
                         CDlgOtherSet::IDC_RECORD, CDlgOtherSet::IDC_WEB_CLIENT};
  struct Case {
    int restricted;
    const char* rights;
    std::vector<bool> enabled;
  } const cases[] = {
      {0, "", {true, true, true, true, true}},
      {1, "", {false, false, false, false, true}},
      {1, "662,664", {false, true, false, true, true}},
      {1, "661,663", {true, false, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rights);
    CUserPrivilegeManger::GetInstance()->SetPrivilege(c.restricted, c.rights);
    CDlgOtherSet popup(&main_);
    ASSERT_TRUE(popup.Create(CDlgOtherSet::IDD, &main_));
    popup.ApplyPrivileges();
    for (size_t i = 0; i < std::size(buttons); ++i) {
      EXPECT_EQ(popup.GetDlgItem(buttons[i])->IsWindowEnabled() != FALSE, c.enabled[i]) << buttons[i];
    }
    EXPECT_FALSE(popup.GetDlgItem(CDlgOtherSet::IDC_FENCE)->GetStyle() & WS_VISIBLE);
    popup.DestroyWindow();
  }
}

// The skin's interface style makes pop-up labels white; on the light body of
// this pop-up the group labels and captions must still stand out.
TEST_F(OtherSetPopupTest, LabelsAndCaptionsDrawInAColourOtherThanTheBody) {
  CDlgOtherSet popup(&main_);
  ASSERT_TRUE(popup.Create(CDlgOtherSet::IDD, &main_));
  CClientDC dc(&popup);
  for (int label : {1370, 1371, 1372, 1608, 1609, 1610, 1611, 1612}) {
    dc.SetTextColor(CPathManager::GetInstance()->m_dwRGBDlgPopupBaseBK);
    popup.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                      reinterpret_cast<LPARAM>(popup.GetDlgItem(label)->GetSafeHwnd()));
    EXPECT_NE(dc.GetTextColor(), CPathManager::GetInstance()->m_dwRGBDlgPopupBaseBK) << label;
  }
  popup.DestroyWindow();
}

TEST_F(OtherSetPopupTest, ShieldAndSystemButtonsRunTheirWindowsModally) {
  CDlgOtherSet popup(&main_);
  ASSERT_TRUE(popup.Create(CDlgOtherSet::IDD, &main_));
  for (int id : {CDlgOtherSet::IDC_ALARM_SHIELD, CDlgOtherSet::IDC_SYSTEM}) {
    SCOPED_TRACE(id);
    qt::ModalCloser closer;
    closer.CloseNext(IDCANCEL);
    popup.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(popup.GetDlgItem(id)->GetSafeHwnd()));
    EXPECT_EQ(closer.Closed(), 1);
  }
  popup.DestroyWindow();
}

TEST_F(OtherSetPopupTest, TheWebClientOpensInTheBrowserOrSaysThatNoProgramOpensIt) {
  CDlgOtherSet popup(&main_);
  ASSERT_TRUE(popup.Create(CDlgOtherSet::IDD, &main_));
  CWnd* button = popup.GetDlgItem(CDlgOtherSet::IDC_WEB_CLIENT);
  for (bool browser : {true, false}) {
    SCOPED_TRACE(browser);
    qt::ProcessRecorder launches;
    launches.SetStartsSucceed(browser);
    qt::ModalCloser closer;
    CString told;
    closer.CloseNext(IDOK, [&told](HWND tip) {
      if (auto* window = dynamic_cast<CDlgMsgTip*>(CWnd::FromHandlePermanent(tip))) told = window->GetMessage();
    });
    popup.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOtherSet::IDC_WEB_CLIENT, BN_CLICKED),
                      reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    ASSERT_EQ(launches.Launches().size(), 1u);
    EXPECT_EQ(launches.Launches()[0].argv.front(), "xdg-open");
    EXPECT_EQ(closer.Closed(), browser ? 0 : 1);
    EXPECT_EQ(told, browser ? CString() : LangText(16142));
  }
  popup.DestroyWindow();
}

TEST_F(OtherSetPopupTest, TheOtherButtonShowsTheOnePopupCentredOnTheMainWindow) {
  main_.MoveWindow(100, 50, 1200, 800);
  CDlgTopTag top(&main_);
  ASSERT_TRUE(top.Create(CDlgTopTag::IDD, &main_));
  for (int click = 0; click < 2; ++click) {
    top.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgTopTag::IDC_TAB_OTHER, BN_CLICKED),
                    reinterpret_cast<LPARAM>(top.GetDlgItem(CDlgTopTag::IDC_TAB_OTHER)->GetSafeHwnd()));
    qt::PumpUntilIdle();
  }
  CDlgOtherSet* shown = main_.GetOtherSet();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->IsWindowVisible());
  CString title;
  shown->GetWindowText(title);
  EXPECT_EQ(title, LangText(69313));
  CRect popup, owner;
  shown->GetWindowRect(&popup);
  main_.GetWindowRect(&owner);
  EXPECT_NEAR(popup.CenterPoint().x, owner.CenterPoint().x, 1);
  EXPECT_NEAR(popup.CenterPoint().y, owner.CenterPoint().y, 1);
  top.DestroyWindow();
}

}  // namespace
