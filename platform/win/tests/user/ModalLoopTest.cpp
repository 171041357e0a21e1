/*
 * Runs qw::RunModalLoop on recorder windows and checks its idle calls, nesting, quit handling and
 * message filter hook. The handlers drive each run from inside: they answer WM_KICKIDLE, post
 * further messages and call EndModalLoop, whose value RunModalLoop then returns. An idle answer of
 * nonzero asks for another turn, while 0 makes the loop wait for a message.
 */
#include <vector>

#include "UserFixture.h"
#include "qt/MessageRecorder.h"
#include "qw/ModalLoop.h"

namespace {

constexpr UINT kStop = WM_USER + 10;
constexpr UINT kWake = WM_USER + 11;

using ModalLoopTest = UserTest;

TEST_F(ModalLoopTest, SendsIdleUntilAnsweredZeroAndResumesAfterTheNextMessage) {
  qt::MessageRecorder window;
  std::vector<LPARAM> idleCounts;
  int wakes = 0;
  window.SetHandler([&](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_KICKIDLE) {
      idleCounts.push_back(lParam);
      if (lParam == 2 && wakes == 0) PostMessageW(hwnd, kWake, 0, 0);  // after the third idle turn
      // This turn answers 1 and so asks for another, yet the counts checked below end at 1: the
      // queued kStop is taken before an idle turn 2.
      if (lParam == 1 && wakes == 1) PostMessageW(hwnd, kStop, 0, 0);
      return lParam < 2 ? 1 : 0;
    }
    if (message == kWake) ++wakes;
    if (message == kStop) qw::EndModalLoop(hwnd, 7);
    return std::nullopt;
  });
  EXPECT_EQ(qw::RunModalLoop(window.hwnd()), 7);
  // Idle 0,1,2 (answered 0 at 2), the posted wake, then idle again from 0.
  EXPECT_EQ(idleCounts, (std::vector<LPARAM>{0, 1, 2, 0, 1}));
  EXPECT_EQ(wakes, 1);
}

TEST_F(ModalLoopTest, KeepsDispatchingTimersAndNests) {
  qt::MessageRecorder outer;
  qt::MessageRecorder inner;
  int innerResult = 0;
  inner.SetHandler([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_KICKIDLE) return 0;
    if (message == WM_TIMER) {
      KillTimer(hwnd, 1);
      qw::EndModalLoop(hwnd, 2);
    }
    return std::nullopt;
  });
  outer.SetHandler([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_KICKIDLE) return 0;
    if (message == kWake) {
      SetTimer(inner.hwnd(), 1, 50, nullptr);
      // Makes the 50 ms timer due before the inner loop starts, because nothing moves the manual
      // clock while that loop waits.
      clock_.Advance(50);
      innerResult = qw::RunModalLoop(inner.hwnd());
      // Reached only after the inner loop has ended. The different results, 2 inside and 1
      // outside, show that each loop gets its own.
      qw::EndModalLoop(hwnd, 1);
    }
    return std::nullopt;
  });
  PostMessageW(outer.hwnd(), kWake, 0, 0);
  EXPECT_EQ(qw::RunModalLoop(outer.hwnd()), 1);
  EXPECT_EQ(innerResult, 2);
}

TEST_F(ModalLoopTest, QuitEndsTheLoopAndStaysForTheOuterLoop) {
  qt::MessageRecorder window;
  window.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_KICKIDLE) PostQuitMessage(4);
    return message == WM_KICKIDLE ? std::optional<LRESULT>(0) : std::nullopt;
  });
  // A quit gives -1 instead of an EndModalLoop value, and the WM_QUIT with its code 4 can still be
  // taken from the queue afterwards.
  EXPECT_EQ(qw::RunModalLoop(window.hwnd()), -1);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(ModalLoopTest, MessagesPassTheMessageFilterHook) {
  // A hook procedure is a plain function pointer, so its lambda cannot capture; the list and the
  // hook handle are static for that reason, and the list is cleared for repeated runs.
  static std::vector<int> codes;
  codes.clear();
  static HHOOK hook = nullptr;
  hook = SetWindowsHookExW(
      WH_MSGFILTER,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg->message == kStop) codes.push_back(code);
        return CallNextHookEx(hook, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  qt::MessageRecorder window;
  window.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_KICKIDLE) return 0;
    if (message == kStop) qw::EndModalLoop(hwnd, 0);
    return std::nullopt;
  });
  PostMessageW(window.hwnd(), kStop, 0, 0);
  qw::RunModalLoop(window.hwnd(), {}, MSGF_MENU);
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_EQ(codes, (std::vector<int>{MSGF_MENU}));
}

}  // namespace
