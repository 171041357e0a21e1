#include <gtest/gtest.h>

#include "GuiCheckBox.h"
#include "UiKitFixture.h"
#include "qt/InputDriver.h"
#include "qt/Screenshot.h"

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

}  // namespace
