#include <gtest/gtest.h>

#include "GuiCheckBox.h"
#include "UiKitFixture.h"
#include "qt/InputDriver.h"
#include "qt/Screenshot.h"
#include "qw/Input.h"

namespace {

TEST(GuiCheckBoxLayout, BoxIsCentredThirteenPixelsOrTheWholeHeight) {
  EXPECT_EQ(CGuiCheckBox::BoxRect(CRect(0, 0, 100, 20), FALSE), CRect(0, 3, 13, 16));
  EXPECT_EQ(CGuiCheckBox::BoxRect(CRect(0, 0, 100, 12), FALSE), CRect(0, 0, 13, 12));
  EXPECT_EQ(CGuiCheckBox::BoxRect(CRect(0, 0, 100, 20), TRUE), CRect(87, 3, 100, 16));
  EXPECT_EQ(CGuiCheckBox::LabelRect(CRect(0, 0, 100, 20), FALSE), CRect(17, 0, 100, 20));
  EXPECT_EQ(CGuiCheckBox::LabelRect(CRect(0, 0, 100, 20), TRUE), CRect(0, 0, 100, 20));
}

class GuiCheckBoxTest : public UiKitFixture {};

TEST_F(GuiCheckBoxTest, DrawsItsFrameAndTickAndAClickKeepsAnyOtherValueTicked) {
  CGuiCheckBox box;
  ASSERT_TRUE(box.Create(L"Alarm", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 110, 30), &main_, 5));
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(box.m_hWnd, 0, 3), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(qt::PixelAt(box.m_hWnd, 6, 9), GetSysColor(COLOR_BTNHIGHLIGHT)) << "no tick while unchecked";
  box.SetCheck(2);
  qt::PumpUntilIdle();
  bool teal = false;
  for (int y = 3; y < 16; ++y) {
    for (int x = 0; x < 13; ++x) teal = teal || qt::PixelAt(box.m_hWnd, x, y) == RGB(0, 170, 170);
  }
  EXPECT_TRUE(teal);
  qt::Click(box.m_hWnd, 5, 8);
  EXPECT_EQ(box.GetCheck(), 1);
  clock_.Advance(1000);  // a second click, not a double click
  qt::Click(box.m_hWnd, 5, 8);
  EXPECT_EQ(box.GetCheck(), 0);
  box.DestroyWindow();
}

constexpr UINT kCheckDialogId = 9401;
constexpr int kAlarmCheck = 1410;

// A dialog with a push button and, reached from it by Tab, the check box.
class CheckDialog : public CDialog {
 public:
  CheckDialog() : CDialog(kCheckDialogId) {}
  CGuiCheckBox check;
  int clicksHeard = 0;
  int checkHeard = -1;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    check.SubclassDlgItem(kAlarmCheck, this);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const BOOL handled = CDialog::OnCommand(wParam, lParam);
    if (LOWORD(wParam) == kAlarmCheck && HIWORD(wParam) == BN_CLICKED) {
      ++clicksHeard;
      checkHeard = check.GetCheck();
    }
    return handled;
  }
};

void RegisterCheckDialog() {
  qw::DialogTemplate dialog;
  dialog.style = WS_POPUP | DS_SETFONT;
  dialog.rect = {0, 0, 160, 60};
  dialog.fontFace = L"Tahoma";
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  dialog.controls = {{L"BUTTON", IDOK, tab | BS_PUSHBUTTON, 0, {10, 10, 50, 14}, L"OK"},
                     {L"BUTTON", kAlarmCheck, tab | BS_OWNERDRAW, 0, {10, 30, 100, 12}, L"Alarm"}};
  qw::RegisterDialogTemplate(kCheckDialogId, dialog);
}

// Space on a check box reached by Tab toggles it as a click does, and the
// dialog hears of it with the new state; BM_CLICK does the same.
TEST_F(GuiCheckBoxTest, SpaceOnTheFocusedCheckBoxTogglesItLikeAClick) {
  RegisterCheckDialog();
  CheckDialog dialog;
  ASSERT_TRUE(dialog.Create(kCheckDialogId, &main_));
  dialog.ShowWindow(SW_SHOW);
  dialog.GotoDlgCtrl(dialog.GetDlgItem(IDOK));
  const auto press = [&](UINT vk) {
    qw::InjectKey(vk, true);
    qw::InjectKey(vk, false);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (CWnd::WalkPreTranslateTree(dialog.m_hWnd, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  };
  press(VK_TAB);
  ASSERT_EQ(::GetFocus(), dialog.check.m_hWnd);
  press(VK_SPACE);
  EXPECT_EQ(dialog.check.GetCheck(), 1);
  EXPECT_EQ(dialog.clicksHeard, 1);
  EXPECT_EQ(dialog.checkHeard, 1);
  press(VK_SPACE);
  EXPECT_EQ(dialog.check.GetCheck(), 0);
  dialog.check.SendMessage(BM_CLICK);
  EXPECT_EQ(dialog.check.GetCheck(), 1);
  EXPECT_EQ(dialog.clicksHeard, 3);
  dialog.DestroyWindow();
}

}  // namespace
