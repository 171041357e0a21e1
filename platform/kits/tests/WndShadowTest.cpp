#include <afxwin.h>
#include <gtest/gtest.h>

#include "WndShadow.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

class WndShadowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, 100, 100, 200, 100, nullptr, nullptr));
  }
  void TearDown() override {
    if (owner_.GetSafeHwnd()) owner_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  static RECT RectOf(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
  }
  qt::ManualClock clock_;
  CWnd owner_;
};

TEST_F(WndShadowTest, FollowsItsOwnersPlaceSizeAndVisibility) {
  CWndShadow shadow;
  ASSERT_TRUE(shadow.Create(owner_.m_hWnd));
  HWND window = shadow.GetShadowWindow();
  EXPECT_FALSE(IsWindowVisible(window)) << "hidden while the owner is";
  owner_.ShowWindow(SW_SHOW);
  qt::PumpUntilIdle();
  EXPECT_TRUE(IsWindowVisible(window));
  // Offset 5,5 and a soft edge of 5 around a shadow the owner's size.
  RECT rect = RectOf(window);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 100);
  EXPECT_EQ(rect.right, 310);
  EXPECT_EQ(rect.bottom, 210);
  EXPECT_EQ(GetWindow(owner_.m_hWnd, GW_HWNDNEXT), window) << "right below its owner";

  owner_.MoveWindow(50, 60, 300, 120);
  qt::PumpUntilIdle();
  rect = RectOf(window);
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 60);
  EXPECT_EQ(rect.right - rect.left, 310);
  EXPECT_EQ(rect.bottom - rect.top, 130);

  owner_.ShowWindow(SW_HIDE);
  qt::PumpUntilIdle();
  EXPECT_FALSE(IsWindowVisible(window));
  owner_.DestroyWindow();
  EXPECT_FALSE(IsWindow(window)) << "goes with its owner";
}

TEST_F(WndShadowTest, SettingsAreCheckedAndTheEdgeFades) {
  CWndShadow shadow;
  EXPECT_FALSE(shadow.SetSize(21));
  EXPECT_FALSE(shadow.SetSharpness(21));
  EXPECT_FALSE(shadow.SetDarkness(256));
  EXPECT_FALSE(shadow.SetPosition(0, -21));
  EXPECT_EQ(shadow.GetDarkness(), 150u);
  EXPECT_EQ(shadow.GetSharpness(), 5u);
  EXPECT_EQ(shadow.GetxOffset(), 5);
  // Core at full darkness, the soft edge falling to nothing at the border.
  EXPECT_EQ(shadow.AlphaAt(50, 50, 100, 100), 150);
  EXPECT_GT(shadow.AlphaAt(4, 50, 100, 100), shadow.AlphaAt(1, 50, 100, 100));
  EXPECT_LT(shadow.AlphaAt(2, 50, 100, 100), 150);
  EXPECT_LT(shadow.AlphaAt(0, 0, 100, 100), shadow.AlphaAt(0, 50, 100, 100)) << "corners are round";
}

}  // namespace
