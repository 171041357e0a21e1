/*
 * Checks what happens to messages and redraw requests that cross threads, and to those whose
 * window or thread goes away. The windows are MessageRecorder objects, and a window belongs to the
 * thread that creates it, so where the recorder is constructed decides which thread must handle
 * its messages. Helper threads get window handles through captures or atomics, and the tests wait
 * on queue status, flags or joins instead of sleeping for a fixed time. The timeout test also
 * moves the fixture's manual clock by hand.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "UserFixture.h"
#include "qt/MessageRecorder.h"
#include "qt/UiThread.h"

namespace {

// 2024 lies above WM_USER (1024), so no system message shares the number and counting it counts
// only the test's own traffic.
constexpr UINT kProgress = 2024;

using CrossThreadTest = UserTest;

TEST_F(CrossThreadTest, PostsFromAWorkerArriveInOrderOnTheOwningThread) {
  qt::MessageRecorder recorder;
  std::thread worker([hwnd = recorder.hwnd()] {
    for (WPARAM code = 0; code < 50; ++code) ASSERT_TRUE(PostMessageW(hwnd, kProgress, code, LPARAM(code * 2)));
  });
  // Joining before pumping puts all fifty posts in the queue first; otherwise the pump could find
  // the queue empty between two posts and stop early.
  worker.join();
  qt::PumpUntilIdle();
  const auto received = recorder.MessagesOf(kProgress);
  ASSERT_EQ(received.size(), 50u);
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].wParam, i);
    EXPECT_EQ(received[i].lParam, LPARAM(i * 2));
  }
}

TEST_F(CrossThreadTest, PostToADestroyedWindowFailsAndQueuedPostsAreDropped) {
  auto recorder = std::make_unique<qt::MessageRecorder>();
  const HWND hwnd = recorder->hwnd();
  ASSERT_TRUE(PostMessageW(hwnd, kProgress, 1, 0));
  // The first post is still queued here, because nothing has pumped since it was made.
  recorder.reset();
  EXPECT_FALSE(IsWindow(hwnd));
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(hwnd, kProgress, 2, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(CrossThreadTest, SendFromAnotherThreadBlocksUntilTheOwnerPeeks) {
  qt::MessageRecorder recorder;
  recorder.SetHandler([](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kProgress) return LRESULT(wParam + 1);
    return std::nullopt;
  });
  std::atomic<bool> returned{false};
  LRESULT result = 0;
  std::thread sender([&] {
    result = SendMessageW(recorder.hwnd(), kProgress, 41, 0);
    returned = true;
  });
  // Not handled until this thread looks at its queue.
  while (GetQueueStatus(QS_SENDMESSAGE) == 0) std::this_thread::yield();
  // GetQueueStatus only reports the waiting send and does not run it, so the sender is still
  // blocked and the handler has not been called.
  EXPECT_FALSE(returned);
  EXPECT_EQ(recorder.Count(kProgress), 0u);
  MSG msg;
  // The peek returns FALSE because nothing is posted, but the waiting send is handled inside the
  // call. It must come before the join, which would otherwise wait forever for a sender nobody
  // answers.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  sender.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(recorder.Count(kProgress), 1u);
}

TEST_F(CrossThreadTest, SendOnTheOwningThreadCallsTheProcedureAtOnceAlsoReentrantly) {
  qt::MessageRecorder recorder;
  int depth = 0;
  int deepest = 0;
  recorder.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != kProgress) return std::nullopt;
    ++depth;
    deepest = std::max(deepest, depth);
    // Sending 3 nests through 2, 1 and 0. The innermost call returns 0 + 1 and each outer one adds
    // 1, which gives 4 at a depth of 4.
    const LRESULT inner = wParam > 0 ? SendMessageW(hwnd, kProgress, wParam - 1, 0) : 0;
    --depth;
    return inner + 1;
  });
  EXPECT_EQ(SendMessageW(recorder.hwnd(), kProgress, 3, 0), 4);
  EXPECT_EQ(deepest, 4);
  EXPECT_FALSE(InSendMessage());
}

TEST_F(CrossThreadTest, SendsBetweenTwoThreadsDoNotDeadlock) {
  // The UI thread's handler sends back to a window of this thread while this
  // thread waits for its own send: the waiting sender handles it.
  qt::MessageRecorder local;
  qt::UiThread ui;
  std::unique_ptr<qt::MessageRecorder> remote;
  // The recorder is built inside Run so that its window belongs to the UI thread; built here, the
  // send below would never cross threads.
  ui.Run([&] {
    remote = std::make_unique<qt::MessageRecorder>();
    remote->SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != kProgress) return std::nullopt;
      EXPECT_TRUE(InSendMessage());
      return SendMessageW(local.hwnd(), kProgress, 0, 0) + 10;
    });
  });
  local.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return message == kProgress ? std::optional<LRESULT>(5) : std::nullopt;
  });
  // The remote handler gets 5 from the local window and adds 10.
  EXPECT_EQ(SendMessageW(remote->hwnd(), kProgress, 0, 0), 15);
  // DestroyWindow works only on the thread that owns the window, so the recorder is released there
  // while that thread still runs.
  ui.Run([&] { remote.reset(); });
}

TEST_F(CrossThreadTest, WindowsOfAnEndedThreadAreDeadAndSendsToThemFail) {
  HWND orphan = nullptr;
  std::unique_ptr<qt::MessageRecorder> outlived;  // freed only after its thread ended
  {
    qt::UiThread ui;
    ui.Run([&] {
      outlived = std::make_unique<qt::MessageRecorder>();
      orphan = outlived->hwnd();
    });
    EXPECT_TRUE(IsWindow(orphan));
  }
  // Leaving the block ended the UI thread. Its window is gone although the recorder object that
  // made it still exists.
  EXPECT_FALSE(IsWindow(orphan));
  EXPECT_FALSE(PostMessageW(orphan, kProgress, 0, 0));
  EXPECT_EQ(SendMessageW(orphan, kProgress, 0, 0), 0);
}

// A window whose thread waits for messages is painted when another thread
// invalidates it, as the presenter does for what the display lost (a redraw
// that sends nothing): nothing else has to arrive first.
TEST_F(CrossThreadTest, AWindowInvalidatedFromAnotherThreadIsPaintedWithoutAnyInput) {
  const std::function<void(HWND)> invalidations[] = {
      [](HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); },
      [](HWND hwnd) {
        const RECT lost{0, 0, 10, 10};
        RedrawWindow(hwnd, &lost, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      },
  };
  qt::UiThread ui;
  std::unique_ptr<qt::MessageRecorder> remote;
  std::atomic<std::promise<void>*> painted{nullptr};
  ui.Run([&] {
    remote = std::make_unique<qt::MessageRecorder>(nullptr, WS_POPUP);
    SetWindowPos(remote->hwnd(), nullptr, 0, 0, 100, 60, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Paints the newly shown window before the handler is installed, so that this first paint is
    // not taken for the answer to an invalidation.
    UpdateWindow(remote->hwnd());
    remote->SetHandler([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_PAINT) return std::nullopt;
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      // The exchange leaves null behind, so a further WM_PAINT in the same round cannot set the
      // promise twice, which would throw.
      if (std::promise<void>* waiting = painted.exchange(nullptr)) waiting->set_value();
      return 0;
    });
  });
  for (size_t i = 0; i < std::size(invalidations); ++i) {
    std::promise<void> paint;
    std::future<void> done = paint.get_future();
    // Published before the invalidation, since the UI thread may paint before the call below even
    // returns.
    painted = &paint;
    invalidations[i](remote->hwnd());
    EXPECT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "invalidation " << i;
    painted = nullptr;
  }
  ui.Run([&] { remote.reset(); });
}

// The high word holds the kinds still waiting, the low word only those new since the last call.
// Polling the high word therefore cannot lose a send that an earlier call already reported.
bool SendIsWaiting() { return HIWORD(GetQueueStatus(QS_SENDMESSAGE)) != 0; }

TEST_F(CrossThreadTest, AWaitingSenderIsReleasedWhenTheOwnerThreadEnds) {
  std::atomic<HWND> target{nullptr};
  std::unique_ptr<qt::MessageRecorder> outlived;  // freed only after its thread ended
  std::thread owner([&] {
    outlived = std::make_unique<qt::MessageRecorder>();
    target = outlived->hwnd();
    while (!SendIsWaiting()) std::this_thread::yield();
  });
  while (!target) std::this_thread::yield();
  // The owner only polls its queue status and then ends, so the send is never handled and returns
  // 0.
  EXPECT_EQ(SendMessageW(target, kProgress, 0, 0), 0);
  owner.join();
  EXPECT_FALSE(IsWindow(target));
}

TEST_F(CrossThreadTest, SendMessageTimeoutGivesUpOnTheOneClock) {
  std::atomic<HWND> target{nullptr};
  std::atomic<bool> done{false};
  std::thread owner([&] {
    qt::MessageRecorder recorder;
    target = recorder.hwnd();
    while (!done) std::this_thread::yield();  // never looks at its queue
  });
  while (!target) std::this_thread::yield();
  std::atomic<LRESULT> sent{-1};
  DWORD_PTR result = 99;
  std::thread sender([&] {
    sent = SendMessageTimeoutW(target, kProgress, 0, 0, SMTO_NORMAL, 500, &result);
    // Set only after the send has returned. It also lets the owner leave its loop and destroy its
    // window, which would otherwise end the send before the timeout could.
    done = true;
  });
  while (!done) {
    // The 500 ms timeout runs on the manual clock, so five steps of 100 after the send starts are
    // enough; steps made earlier do not count, hence the loop.
    clock_.Advance(100);
    std::this_thread::yield();
  }
  sender.join();
  owner.join();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(result, 0u);
}

}  // namespace
