#include <gtest/gtest.h>

#include "DlgWaiting.h"
#include "UiKitFixture.h"

namespace {

class WaitingTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    CDlgWaiting::Start();
  }
  void TearDown() override {
    CDlgWaiting::Shutdown();
    UiKitFixture::TearDown();
  }
};

TEST_F(WaitingTest, NestedShowsKeepTheOwnerDisabledUntilTheLastHide) {
  CDlgWaiting* waiting = CDlgWaiting::GetInstance();
  EXPECT_EQ(waiting->Show(0), 0) << "a hide without a show does nothing";
  waiting->ShowWaitingWindow(60000, TRUE);
  EXPECT_FALSE(main_.IsWindowEnabled());
  waiting->Show(1);
  waiting->Show(0);
  EXPECT_FALSE(main_.IsWindowEnabled());
  EXPECT_EQ(waiting->GetShowCount(), 1);
  waiting->Show(0);
  EXPECT_TRUE(main_.IsWindowEnabled());
  EXPECT_EQ(waiting->GetShowCount(), 0);
  EXPECT_EQ(waiting->Show(0), 0);
}

TEST_F(WaitingTest, TheAnimationHasTheSkinsFramesAndAWindowOfItsSize) {
  CDlgWaiting* waiting = CDlgWaiting::GetInstance();
  waiting->Show(1);
  waiting->Show(0);
  ASSERT_NE(waiting->GetSafeHwnd(), nullptr);
  EXPECT_EQ(waiting->GetFrameCount(), 12);
  RECT rect{};
  GetWindowRect(waiting->GetSafeHwnd(), &rect);
  EXPECT_EQ(rect.right - rect.left, 72);
  EXPECT_TRUE(GetWindowLongPtrW(waiting->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  HMENU menu = GetSystemMenu(waiting->GetSafeHwnd(), FALSE);
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST(WaitingNotStarted, ShowDoesNothing) {
  CDlgWaiting::Shutdown();
  EXPECT_EQ(CDlgWaiting::GetInstance()->Show(1), 0);
  EXPECT_EQ(CDlgWaiting::GetInstance()->GetShowCount(), 0);
}

}  // namespace
