#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdvComboBox.h"
#include "DropWnd.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

class RecordingCombo : public CAdvComboBox {
 public:
  std::vector<std::string> hooks;

 protected:
  void OnComboCancel() override { hooks.push_back("cancel"); }
  void OnComboComplete() override { hooks.push_back("complete"); }
};

class AdvComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                                nullptr, nullptr));
    ASSERT_TRUE(combo_.CreateEx(0, CAdvComboBox::WindowClassName(), L"", 0x90000003, CRect(120, 120, 260, 142),
                                &owner_, 0));
    for (const wchar_t* entry : {L"Low", L"low", L"Middle", L"High", L"Low"}) combo_.AddString(entry);
  }
  void TearDown() override {
    combo_.DestroyWindow();
    owner_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  qt::ManualClock clock_;
  CWnd owner_;
  RecordingCombo combo_;
};

TEST_F(AdvComboBoxTest, SearchIsExactAndTheSelectionIsTheEntryEqualToTheText) {
  EXPECT_EQ(combo_.FindStringExact(-1, L"low"), 1);
  EXPECT_EQ(combo_.FindStringExact(-1, L"Low"), 0);
  EXPECT_EQ(combo_.FindStringExact(0, L"Low"), 4);
  EXPECT_EQ(combo_.FindStringExact(-1, L"Lo"), CB_ERR);
  EXPECT_EQ(combo_.GetCurSel(), CB_ERR);
  combo_.SetCurSel(3);
  EXPECT_EQ(combo_.GetCurText(), L"High");
  EXPECT_EQ(combo_.SendMessage(CB_GETCURSEL), 3);
  EXPECT_EQ(combo_.SetCurSel(9), CB_ERR);
  EXPECT_EQ(combo_.GetCurText(), L"");
}

TEST_F(AdvComboBoxTest, EscapeCancelsEnterCompletesAndAChoiceInTheDropDownCompletes) {
  combo_.SetFocus();
  combo_.ShowDropDown(TRUE);
  ASSERT_TRUE(combo_.GetDroppedState());
  combo_.SendMessage(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(combo_.GetDroppedState());
  combo_.SendMessage(WM_KEYDOWN, VK_DOWN);
  combo_.SendMessage(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(combo_.GetCurSel(), 1);
  combo_.SendMessage(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(combo_.hooks, (std::vector<std::string>{"cancel", "complete"}));

  combo_.SetVisibleItems(3);
  combo_.ShowDropDown(TRUE);
  CDropListBox& list = combo_.GetDropWnd()->GetListBox();
  CRect drop;
  combo_.GetDropWnd()->GetWindowRect(&drop);
  EXPECT_EQ(drop.top, 142) << "right below the combo";
  EXPECT_EQ(list.ShownRows(), 3);
  EXPECT_TRUE(combo_.GetDropWnd()->GetScrollBar().IsWindowVisible()) << "five entries in three rows";
  const int row = list.GetItemHeight() * 2 + 2;
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, row));
  EXPECT_EQ(combo_.GetCurText(), L"Middle");
  EXPECT_FALSE(combo_.GetDroppedState());
  EXPECT_EQ(combo_.hooks.back(), "complete");
  EXPECT_TRUE(combo_.IsDropWindow(list.m_hWnd));
  EXPECT_FALSE(combo_.IsDropWindow(owner_.m_hWnd));
}

}  // namespace
