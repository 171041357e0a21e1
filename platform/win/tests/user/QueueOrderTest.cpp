/*
 * Checks the order in which the queue gives out posts, quit, paint and timers, and how message
 * ranges and window filters select among them. Most tests fill the queue from the test thread,
 * move the manual clock to make timers due, and then peek or pump. Peeks with PM_NOREMOVE leave
 * the queue as it was, so several checks can share the same contents.
 */
#include <memory>
#include <vector>

#include "UserFixture.h"
#include "qt/MessageRecorder.h"

namespace {

constexpr UINT kPrivate = 5120;

class QueueOrderTest : public UserTest {
 protected:
  qt::MessageRecorder recorder_;
  HWND hwnd() const { return recorder_.hwnd(); }
};

TEST_F(QueueOrderTest, PendingInputCheckSeesTimerAndInputButNotPrivateMessages) {
  MSG msg;
  ASSERT_TRUE(PostMessageW(hwnd(), kPrivate, 0, 0));
  // The range ends at 0x400 (1024), so the queued 5120 lies outside it and the peek finds nothing.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0x400, PM_NOREMOVE));

  SetTimer(hwnd(), 1, 100, nullptr);
  clock_.Advance(100);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0x400, PM_NOREMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  KillTimer(hwnd(), 1);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0x400, PM_NOREMOVE));

  ASSERT_TRUE(PostMessageW(hwnd(), WM_LBUTTONDOWN, 0, 0));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0x400, PM_NOREMOVE));
  EXPECT_EQ(msg.message, UINT(WM_LBUTTONDOWN));
  // Nothing was removed.
  EXPECT_EQ(qt::PumpUntilIdle(), 2);
}

TEST_F(QueueOrderTest, PostedMessagesComeBeforePaintAndPaintBeforeTimers) {
  ShowWindow(hwnd(), SW_SHOWNA);
  SetTimer(hwnd(), 7, 10, nullptr);
  // The timer is due before either post is made, yet it is expected last: the order goes by kind,
  // not by age.
  clock_.Advance(10);
  PostMessageW(hwnd(), WM_USER + 1, 0, 0);
  PostMessageW(hwnd(), WM_USER + 2, 0, 0);
  recorder_.Clear();
  qt::PumpUntilIdle();
  // The paint handler's BeginPaint erases the newly shown window first.
  EXPECT_EQ(recorder_.MessageIds(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_ERASEBKGND, WM_TIMER}));
  KillTimer(hwnd(), 7);
}

TEST_F(QueueOrderTest, QuitComesOnlyWhenNoPostIsLeft) {
  PostQuitMessage(3);
  PostMessageW(hwnd(), WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_USER));
  // GetMessage returns FALSE for WM_QUIT. The quit was requested first but held back until the
  // post was taken.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  // The quit is given out once and does not stay in the queue.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueOrderTest, WindowFilters) {
  qt::MessageRecorder child(hwnd(), 0, 5);
  qt::MessageRecorder other;
  PostMessageW(other.hwnd(), WM_USER, 1, 0);
  PostMessageW(child.hwnd(), WM_USER, 2, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER, 3, 0);
  struct Case {
    HWND filter;
    WPARAM expected;
  };
  // A null filter takes the first post of the thread, a window also matches its children (hence 2
  // for the parent), and -1 matches only messages posted to the thread without a window.
  const Case cases[] = {{nullptr, 1}, {hwnd(), 2}, {reinterpret_cast<HWND>(-1), 3}, {other.hwnd(), 1}};
  for (const Case& c : cases) {
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, c.filter, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, c.expected);
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  HWND stale = nullptr;
  {
    qt::MessageRecorder gone;
    stale = gone.hwnd();
  }
  // A filter window that no longer exists is an error, reported as -1, which a loop testing only
  // for nonzero would take for a message.
  EXPECT_EQ(GetMessageW(&msg, stale, 0, 0), -1);
}

TEST_F(QueueOrderTest, GetQueueStatusReportsNewAndWaitingKinds) {
  // Resets the kinds counted as new, so that the low word below reports only the post that
  // follows.
  GetQueueStatus(QS_ALLINPUT);
  PostMessageW(hwnd(), WM_USER, 0, 0);
  const DWORD status = GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(LOWORD(status) & QS_POSTMESSAGE, QS_POSTMESSAGE);
  EXPECT_EQ(HIWORD(status) & QS_POSTMESSAGE, QS_POSTMESSAGE);
  const DWORD again = GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(LOWORD(again) & QS_POSTMESSAGE, 0u);
  EXPECT_EQ(HIWORD(again) & QS_POSTMESSAGE, QS_POSTMESSAGE);
}

TEST_F(QueueOrderTest, MessageTimeIsTheClockAtPosting) {
  const DWORD posted = static_cast<DWORD>(clock_.Now());
  PostMessageW(hwnd(), WM_USER, 0, 0);
  clock_.Advance(30);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.time, posted);
  EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), posted);
}

// On the real clock a message carries the tick count of its posting, read at
// the resolution of a tick: never ahead of GetTickCount, at most a tick behind.
TEST(MessageTimeTest, RealClockStampIsTheTickCountAtPosting) {
  constexpr DWORD kLongestTickMs = 20;
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
  const auto before = static_cast<DWORD>(GetTickCount64());
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), kPrivate, 0, 0));
  const auto after = static_cast<DWORD>(GetTickCount64());
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, kPrivate, kPrivate, PM_REMOVE));
  EXPECT_LE(msg.time, after);
  // The stamp may lag GetTickCount64 by up to a tick, so the lower bound allows 20 ms.
  EXPECT_GE(msg.time, before - kLongestTickMs);
}

// Many posts with some taken from the middle (by window filter) and some
// dropped with their window: what is left comes out in posting order.
TEST_F(QueueOrderTest, PostsKeepTheirOrderThroughGrowthFiltersAndWindowsGoing) {
  qt::MessageRecorder other;
  auto gone = std::make_unique<qt::MessageRecorder>();
  MSG msg;
  for (WPARAM n = 0; n < 3; ++n) PostMessageW(hwnd(), WM_USER, n, 0);
  // Takes 0 and 1 from the front, so 2 is still queued ahead of the later posts and heads the
  // expected rest.
  for (int n = 0; n < 2; ++n) ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  std::vector<WPARAM> expectedOther;
  for (WPARAM n = 3; n < 100; ++n) {
    // Multiples of 5 are tested first, so 35 goes to the other window although it is also a
    // multiple of 7.
    HWND target = n % 5 == 0 ? other.hwnd() : n % 7 == 0 ? gone->hwnd() : hwnd();
    PostMessageW(target, WM_USER, n, 0);
    if (target == other.hwnd()) expectedOther.push_back(n);
  }
  std::vector<WPARAM> takenOther;
  while (PeekMessageW(&msg, other.hwnd(), 0, 0, PM_REMOVE)) takenOther.push_back(msg.wParam);
  EXPECT_EQ(takenOther, expectedOther);
  // Destroying this window drops its queued posts (7, 14, 21 and so on), which must not disturb
  // the order of those around them.
  gone.reset();
  std::vector<WPARAM> rest;
  while (PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE)) rest.push_back(msg.wParam);
  std::vector<WPARAM> expectedRest{2};
  for (WPARAM n = 3; n < 100; ++n) {
    if (n % 5 != 0 && n % 7 != 0) expectedRest.push_back(n);
  }
  EXPECT_EQ(rest, expectedRest);
}

}  // namespace
