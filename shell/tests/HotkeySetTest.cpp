#include <afxcmn.h>
#include <gtest/gtest.h>

#include "ConfigSelvoINI.h"
#include "DlgHotkeySet.h"
#include "HotKeyList.h"
#include "ShellTestSupport.h"
#include "qt/Pump.h"

namespace {

class HotkeySetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    CHotKeyList::Instance().UnregisterAll();
    CConfigSelvoINI::GetInstance()->SetHotKey(HOTKEY_ID_SNAPSHOT, 0, 0, 'R', HOTKEYF_CONTROL);
    ASSERT_TRUE(target_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    SetupSnapshotHotKey(target_.GetSafeHwnd());
    ASSERT_TRUE(dialog_.Create(CDlgHotkeySet::IDD));
  }
  void TearDown() override {
    dialog_.DestroyWindow();
    target_.DestroyWindow();
    CHotKeyList::Instance().UnregisterAll();
    qt::PumpUntilIdle();
  }
  CHotKeyCtrl* Control() { return static_cast<CHotKeyCtrl*>(dialog_.GetDlgItem(CDlgHotkeySet::IDC_HOTKEY)); }
  CButton* Box() { return static_cast<CButton*>(dialog_.GetDlgItem(CDlgHotkeySet::IDC_CHECK_ACTIVE)); }
  void ClickBox() {
    Box()->SetCheck(Box()->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgHotkeySet::IDC_CHECK_ACTIVE, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Box()->GetSafeHwnd()));
  }
  CWnd target_;
  CDlgHotkeySet dialog_;
};

TEST_F(HotkeySetTest, ShowsTheStoredKeyAndTheBoxSwitchesTheControl) {
  EXPECT_EQ(Control()->GetHotKey(), static_cast<DWORD>(MAKEWORD('R', HOTKEYF_CONTROL)));
  EXPECT_EQ(Box()->GetCheck(), BST_UNCHECKED);
  EXPECT_FALSE(Control()->IsWindowEnabled()) << "an inactive key cannot be edited";
  ClickBox();
  EXPECT_TRUE(Control()->IsWindowEnabled());
}

TEST_F(HotkeySetTest, EnterAppliesAndSavesTheNewCombinationAndAnEmptyOneSavesNothing) {
  ClickBox();
  Control()->SetHotKey(VK_F5, HOTKEYF_ALT);
  dialog_.SendMessage(WM_COMMAND, IDOK);
  EXPECT_TRUE(IsWindow(dialog_.GetSafeHwnd())) << "the window stays open";
  const CHotKeyItem* item = CHotKeyList::Instance().FindById(HOTKEY_ID_SNAPSHOT);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetKey(), VK_F5);
  EXPECT_TRUE(item->IsActive());
  int active = -1;
  int wantSystem = -1;
  WORD key = 0;
  WORD modifiers = 0;
  ASSERT_TRUE(CConfigSelvoINI::GetInstance()->GetHotKey(HOTKEY_ID_SNAPSHOT, &active, &wantSystem, &key, &modifiers));
  EXPECT_EQ(active, 1);
  EXPECT_EQ(wantSystem, 0);
  EXPECT_EQ(key, VK_F5);
  EXPECT_EQ(modifiers, HOTKEYF_ALT);

  Control()->SetHotKey(0, 0);
  dialog_.SendMessage(WM_COMMAND, IDOK);
  ASSERT_TRUE(CConfigSelvoINI::GetInstance()->GetHotKey(HOTKEY_ID_SNAPSHOT, &active, &wantSystem, &key, &modifiers));
  EXPECT_EQ(key, VK_F5) << "nothing saved";
}

}  // namespace
