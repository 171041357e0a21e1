/*
 * Checks what ends a MsgWaitForMultipleObjects call: a handle, a message kind in the mask, a
 * timeout or an error. The fixture supplies one event and one recorder window on the test thread,
 * while helper threads post, send, signal or advance the clock during the wait.
 */
#include <atomic>
#include <thread>

#include "UserFixture.h"
#include "qt/MessageRecorder.h"

namespace {

class MsgWaitTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    // Auto-reset and initially unsignalled, so a wait ends on it only after a test has called
    // SetEvent.
    event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  void TearDown() override {
    CloseHandle(event_);
    UserTest::TearDown();
  }
  HANDLE event_ = nullptr;
  qt::MessageRecorder recorder_;
};

TEST_F(MsgWaitTest, ReturnsForAPostFromAnotherThread) {
  std::thread poster([hwnd = recorder_.hwnd()] { PostMessageW(hwnd, WM_USER, 0, 0); });
  // A message is reported as the index after the last handle: with one handle that is
  // WAIT_OBJECT_0 + 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event_, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  poster.join();
}

TEST_F(MsgWaitTest, ReturnsForASignalledEvent) {
  std::thread signaller([this] { SetEvent(event_); });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event_, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  signaller.join();
}

TEST_F(MsgWaitTest, OnlyNewMessagesCountUnlessInputAvailableIsAsked) {
  PostMessageW(recorder_.hwnd(), WM_USER, 0, 0);
  MSG msg;
  // The filter does not match the post, but the peek marks it as seen, so it no longer counts as
  // new for the plain wait below.
  PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE);  // looks without taking it
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event_, FALSE, 0, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event_, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0 + 1);
}

TEST_F(MsgWaitTest, TimesOutOnTheManualClockAndWakesForATimer) {
  std::atomic<bool> done{false};
  std::thread advancer([&] {
    while (!done) {
      clock_.Advance(100);
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event_, FALSE, 500, QS_POSTMESSAGE), DWORD(WAIT_TIMEOUT));
  done = true;
  advancer.join();
  SetTimer(recorder_.hwnd(), 1, 100, nullptr);
  std::thread ticker([this] { clock_.Advance(100); });
  // With no handles the message index is 0, so WAIT_OBJECT_0 here means the timer and not an
  // event.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_TIMER), WAIT_OBJECT_0);
  ticker.join();
  KillTimer(recorder_.hwnd(), 1);
}

TEST_F(MsgWaitTest, SentMessagesAreHandledWhileWaitingWhenNotInTheMask) {
  recorder_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_USER + 5) SetEvent(event_);
    return std::nullopt;
  });
  std::thread sender([hwnd = recorder_.hwnd()] { SendMessageW(hwnd, WM_USER + 5, 0, 0); });
  // The mask names only posted messages, so the send does not end the wait itself. Its handler
  // runs during the wait and sets the event, which does.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event_, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0);
  sender.join();
}

TEST_F(MsgWaitTest, AnUnknownHandleFails) {
  HANDLE bogus = reinterpret_cast<HANDLE>(0x7777777);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &bogus, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

}  // namespace
