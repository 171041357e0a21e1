#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "DlgWaiting.h"
#include "UiKitFixture.h"
#include "jobhive.h"
#include "qt/MessageRecorder.h"
#include "qw/Input.h"

namespace {

// What the main window's modal loop sends when the thread's queue runs empty.
constexpr UINT kIdleMessage = 0x036A;

// The waiting window lives on its own thread: its state is awaited, not pumped.
bool Eventually(const std::function<bool()>& reached) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!reached()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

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

TEST_F(WaitingTest, OnlyTheShownWindowHoldsTheMouseAndTheWaitCursor) {
  CDlgWaiting* waiting = CDlgWaiting::GetInstance();
  const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  waiting->Show(1);
  const HWND hwnd = waiting->GetSafeHwnd();
  EXPECT_TRUE(Eventually([&] { return IsWindowVisible(hwnd) && qw::CurrentCursor().cursor == wait; }));
  waiting->Show(0);
  EXPECT_TRUE(Eventually([&] { return !IsWindowVisible(hwnd) && qw::CurrentCursor().cursor != wait; }));

  qt::MessageRecorder field(nullptr, WS_POPUP | WS_VISIBLE);
  SetWindowPos(field.hwnd(), HWND_TOP, 900, 100, 100, 40, 0);
  qw::InjectMouse(qw::MouseKind::LeftDown, 920, 110);
  qw::InjectMouse(qw::MouseKind::LeftUp, 920, 110);
  qt::PumpUntilIdle();
  EXPECT_EQ(field.Count(WM_LBUTTONDOWN), 1u) << "the hidden waiting window took the click";
}

// The last hide brings the main window to the front once the main thread
// is idle; a window of the main thread that took the foreground before then
// (a dialog opened by the click that followed the wait) keeps it.
TEST_F(WaitingTest, TheLastHideBringsTheMainWindowUpUnlessItsThreadBroughtUpAnother) {
  // The waiting window reads the application's main window as it is made, so
  // it starts again once the application exists, as it does in the client.
  CDlgWaiting::Shutdown();
  CWinApp app{L"WaitingTest"};
  app.m_pMainWnd = &main_;
  CDlgWaiting::Start();
  ASSERT_EQ(JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd()), 1);
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), L"dialog", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                              nullptr, nullptr));
  CDlgWaiting* waiting = CDlgWaiting::GetInstance();
  for (const bool dialogBroughtUp : {false, true}) {
    SCOPED_TRACE(dialogBroughtUp ? "a dialog brought up" : "nothing brought up");
    ::SetActiveWindow(nullptr);
    waiting->Show(1);
    waiting->Show(0);
    ASSERT_TRUE(Eventually([&] { return !::IsWindowVisible(waiting->GetSafeHwnd()); }));
    if (dialogBroughtUp) dialog.SetForegroundWindow();
    qt::PumpUntilIdle();
    main_.SendMessage(kIdleMessage, 0, 0);
    EXPECT_EQ(::GetForegroundWindow(), dialogBroughtUp ? dialog.GetSafeHwnd() : main_.GetSafeHwnd());
  }
  dialog.DestroyWindow();
  JOBHIVE_UninitialzieMainThreadJobHive();
  app.m_pMainWnd = nullptr;
}

// A stop that comes while the window thread is still making its window must
// not wait for ever for a thread nobody told to quit.
TEST_F(UiKitFixture, AStopRightAfterTheStartEndsTheWindowThread) {
  for (int round = 0; round < 20; ++round) {
    CDlgWaiting::Start();
    CDlgWaiting::Shutdown();
  }
  EXPECT_EQ(CDlgWaiting::GetInstance()->Show(1), 0);
}

TEST(WaitingNotStarted, ShowDoesNothing) {
  CDlgWaiting::Shutdown();
  EXPECT_EQ(CDlgWaiting::GetInstance()->Show(1), 0);
  EXPECT_EQ(CDlgWaiting::GetInstance()->GetShowCount(), 0);
}

}  // namespace
