// The parameters and other pages of the system settings: what they show from
// the configuration, what Save writes, and the values they refuse without
// writing anything.
#include <gtest/gtest.h>

#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgOtherSetup.h"
#include "DlgSysParam.h"
#include "Language.h"
#include "ShellTestSupport.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"

namespace {

// Each test puts its values into the configuration first and only then creates a page on the bare
// host window, because a page takes its fields from the configuration while it is being created.
// The configuration is one object shared by the whole process, so a value set here stays for later
// tests unless it is put back.
class SettingsPagesTest : public ::testing::Test {
 protected:
  // The scratch folder comes first, so that what the pages write lands in the test's own
  // config.ini.
  void SetUp() override {
    shelltest::UseTestFolders();
    ASSERT_TRUE(host_.Create(CTrakonDlg::IDD));
  }
  void TearDown() override {
    host_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // Save, with its closing notice or refusal answered.
  template <class Page>
  static void Save(Page& page) {
    // The closer has to be armed before Save, because a modal notice holds that call until
    // somebody answers it.
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    page.Save();
  }

  shelltest::EnglishTexts english_;
  shelltest::CBareMainWindow host_;
};

TEST_F(SettingsPagesTest, GpsRefreshOutsideTwoToOneHundredEightySecondsIsRefused) {
  // The box takes seconds and the configuration keeps milliseconds, so "180" is stored as 180000.
  // The preset 7000 doubles as the mark of a refusal, so no accepted row may type 7.
  struct Case {
    const wchar_t* typed;
    int stored;
  } const cases[] = {{L"1", 7000}, {L"181", 7000}, {L"", 7000}, {L"2", 2000}, {L"180", 180000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.typed).GetString());
    CConfigSelvoINI::GetInstance()->SetGpsUpdateTime(7000);
    CDlgSysParam page(&host_);
    ASSERT_TRUE(page.Create(CDlgSysParam::IDD, &host_));
    CString shown;
    page.GetDlgItemText(CDlgSysParam::IDC_GPS_SECONDS, shown);
    EXPECT_EQ(shown, L"7");
    page.SetDlgItemText(CDlgSysParam::IDC_GPS_SECONDS, c.typed);
    // Set after the page was created and different from the 48 typed below, so the value found
    // afterwards tells whether Save wrote this field too.
    CConfigSelvoINI::GetInstance()->SetDevLostTime(72);
    page.SetDlgItemText(CDlgSysParam::IDC_LOST_HOURS, L"48");
    Save(page);
    EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetGpsUpdateTime(), c.stored);
    const bool accepted = c.stored != 7000;
    // Read from the ini file itself, past the configuration object; the default 0 matches neither
    // outcome, so a missing key fails as well.
    EXPECT_EQ(GetPrivateProfileIntW(L"CONFIG", L"DevLostTime", 0, CConfigSelvoINI::GetInstance()->GetConfigIniPath()),
              accepted ? 48u : 72u)
        << "a refused page writes nothing";
    page.DestroyWindow();
  }
}

TEST_F(SettingsPagesTest, WithoutTheIoNameTheRowsBelowMoveUpAndTheNameIsSavedOff) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Has to be set before the page is created, since the rows are already moved when the checks
  // below run, ahead of any Save.
  config->SetIoNameShow(0);
  config->SetIoNameEnable(1);
  config->SetIoNameText(L"Door");
  CDlgSysParam page(&host_);
  ASSERT_TRUE(page.Create(CDlgSysParam::IDD, &host_));
  // Window rectangles are in screen coordinates; converting them to the page's client area makes
  // the rows comparable.
  auto top = [&](int id) {
    CRect rect;
    page.GetDlgItem(id)->GetWindowRect(&rect);
    page.ScreenToClient(&rect);
    return rect.top;
  };
  EXPECT_FALSE(page.GetDlgItem(CDlgSysParam::IDC_IO_NAME)->IsWindowVisible());
  EXPECT_EQ(top(CDlgSysParam::IDC_EXPAND_NODE), top(CDlgSysParam::IDC_IO_NAME)) << "the tree switch takes the row";
  EXPECT_LT(top(CDlgSysParam::IDC_ALL_ONLINE), top(CDlgSysParam::IDC_MULTI_SCREEN));
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetIoNameEnable(), 0) << "written off at once";
  Save(page);
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetIoNameEnable(), 0);
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetIoNameText(), L"");
  page.DestroyWindow();
  // Put back for the tests that follow, which share this configuration.
  config->SetIoNameShow(1);
}

// 900 seconds selects item 2 and 3600 selects item 5. 120 matches no item, so the combo box
// reports -1 for no selection, and saving in that state stores -1.
TEST_F(SettingsPagesTest, IdleLogoutShowsTheItemOfTheStoredSeconds) {
  struct Case {
    int stored;
    int item;
    int saved;
  } const cases[] = {{0, 0, 0}, {900, 2, 900}, {3600, 5, 3600}, {120, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    CConfigSelvoINI::GetInstance()->SetTimeLogout(c.stored);
    CDlgSysParam page(&host_);
    ASSERT_TRUE(page.Create(CDlgSysParam::IDD, &host_));
    EXPECT_EQ(page.SendDlgItemMessage(CDlgSysParam::IDC_LOGOUT, CB_GETCURSEL), c.item);
    Save(page);
    EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetTimeLogout(), c.saved);
    page.DestroyWindow();
  }
}

TEST_F(SettingsPagesTest, OtherPageKeepsTheUnitInRangeAndRefusesAWidthOutOfRange) {
  CConfigSelvoINI::GetInstance()->SetTemperatureUnit(5);
  CConfigSelvoINI::GetInstance()->SetShowWidthSet(1);
  CConfigSelvoINI::GetInstance()->SetLeftWidth(245);
  CDlgOtherSetup page(&host_);
  ASSERT_TRUE(page.Create(CDlgOtherSetup::IDD, &host_));
  EXPECT_EQ(page.SendDlgItemMessage(CDlgOtherSetup::IDC_UNIT, CB_GETCURSEL), 0) << "an unknown unit shows Celsius";
  EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetTemperatureUnit(), 0) << "and is written back at once";
  // One page serves all rows, so the refused widths must come first: they expect the initial 245,
  // which the first accepted width replaces.
  struct Case {
    const wchar_t* width;
    int stored;
  } const cases[] = {{L"199", 245}, {L"501", 245}, {L"200", 200}, {L"500", 500}};
  page.SendDlgItemMessage(CDlgOtherSetup::IDC_UNIT, CB_SETCURSEL, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.width).GetString());
    // The page keeps item 1 selected while the stored unit goes back to 0, so a stored 1
    // afterwards can only come from this row's Save.
    CConfigSelvoINI::GetInstance()->SetTemperatureUnit(0);
    page.SetDlgItemText(CDlgOtherSetup::IDC_WIDTH, c.width);
    Save(page);
    EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetLeftWidth(), c.stored);
    EXPECT_EQ(CConfigSelvoINI::GetInstance()->GetTemperatureUnit(), c.stored == 245 ? 0 : 1)
        << "a refused width saves nothing";
  }
  page.DestroyWindow();
  CConfigSelvoINI::GetInstance()->SetShowWidthSet(0);
  CConfigSelvoINI::GetInstance()->SetTemperatureUnit(0);
}

}  // namespace
