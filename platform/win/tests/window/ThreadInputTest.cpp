// Mouse and keyboard among windows of several UI threads, as Windows shares them out.
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "WindowFixture.h"
#include "qt/MessageRecorder.h"
#include "qt/UiThread.h"

namespace {

using std::chrono::seconds;

// What another thread's window receives is awaited, not pumped.
bool Eventually(const std::function<bool()>& reached) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(5);
  while (!reached()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// A UI thread with one top-level window of its own.
class OtherThread {
 public:
  OtherThread(DWORD style, RECT rect) {
    ui_.Run([&] {
      window_ = std::make_unique<qt::MessageRecorder>(nullptr, style);
      SetWindowPos(window_->hwnd(), HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOACTIVATE);
    });
  }
  ~OtherThread() {
    ui_.Run([&] { window_.reset(); });
  }
  HWND hwnd() const { return window_->hwnd(); }
  const qt::MessageRecorder& window() const { return *window_; }
  qt::UiThread& ui() { return ui_; }

 private:
  qt::UiThread ui_;
  std::unique_ptr<qt::MessageRecorder> window_;
};

class ThreadInputTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    SetWindowPos(mine_.hwnd(), HWND_TOP, 0, 0, 200, 200, 0);
    qt::PumpUntilIdle();
    mine_.Clear();
  }
  void TearDown() override {
    SetActiveWindow(nullptr);
    WindowFixture::TearDown();
  }

  qt::MessageRecorder mine_{nullptr, WS_POPUP | WS_VISIBLE};
};

TEST_F(ThreadInputTest, AHiddenWindowOfAnotherThreadHoldsNoCapture) {
  OtherThread waiting(WS_POPUP, RECT{300, 0, 400, 100});
  waiting.ui().Run([&] { SetCapture(waiting.hwnd()); });
  Click(50, 50);
  qt::PumpUntilIdle();
  EXPECT_EQ(mine_.Count(WM_LBUTTONDOWN), 1u);
  EXPECT_EQ(waiting.window().Count(WM_LBUTTONDOWN), 0u);
}

TEST_F(ThreadInputTest, ABackgroundThreadsCaptureTakesTheMouseOnlyOverItsOwnWindows) {
  OtherThread background(WS_POPUP | WS_VISIBLE, RECT{300, 0, 400, 100});
  background.ui().Run([&] { SetCapture(background.hwnd()); });
  SetForegroundWindow(mine_.hwnd());
  ASSERT_EQ(GetForegroundWindow(), mine_.hwnd());
  Click(50, 50);
  qt::PumpUntilIdle();
  EXPECT_EQ(mine_.Count(WM_LBUTTONDOWN), 1u);

  qw::InjectMouse(qw::MouseKind::Move, 350, 50);
  EXPECT_TRUE(Eventually([&] { return background.window().Count(WM_MOUSEMOVE) == 1; }));
  EXPECT_EQ(background.window().MessagesOf(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(50, 50));
  EXPECT_EQ(background.window().Count(WM_LBUTTONDOWN), 0u);
}

TEST_F(ThreadInputTest, AHiddenForegroundWindowTakesNoKeys) {
  SetActiveWindow(nullptr);
  OtherThread blocked(WS_POPUP, RECT{300, 0, 400, 100});
  blocked.ui().Run([&] { SetFocus(blocked.hwnd()); });
  ASSERT_EQ(GetForegroundWindow(), blocked.hwnd());
  qw::InjectChar(L'a');
  qt::PumpUntilIdle();
  blocked.ui().Run([] {});
  EXPECT_EQ(blocked.window().Count(WM_CHAR), 0u) << "a hidden window took the keyboard";
  EXPECT_EQ(mine_.Count(WM_CHAR), 0u);
}

// A window built hidden on another thread while the user types into a shown
// one: giving its controls the focus activates it for its own thread, and the
// keys typed meanwhile still reach the shown window. Shown, it takes the
// foreground.
TEST_F(ThreadInputTest, AWindowBuiltHiddenOnAnotherThreadLeavesTheKeysWithTheShownForegroundWindow) {
  SetForegroundWindow(mine_.hwnd());
  SetFocus(mine_.hwnd());
  OtherThread building(WS_POPUP, RECT{300, 0, 400, 100});
  building.ui().Run([&] { SetFocus(building.hwnd()); });
  EXPECT_EQ(GetForegroundWindow(), mine_.hwnd());
  building.ui().Run([&] { EXPECT_EQ(GetActiveWindow(), building.hwnd()); });

  qw::InjectChar(L'a');
  qt::PumpUntilIdle();
  ASSERT_EQ(mine_.Count(WM_CHAR), 1u) << "the key typed was lost";
  EXPECT_EQ(mine_.MessagesOf(WM_CHAR)[0].wParam, WPARAM{L'a'});

  building.ui().Run([&] { ShowWindow(building.hwnd(), SW_SHOW); });
  EXPECT_EQ(GetForegroundWindow(), building.hwnd());
  qw::InjectChar(L'b');
  EXPECT_TRUE(Eventually([&] { return building.window().Count(WM_CHAR) == 1; }));
}

TEST_F(ThreadInputTest, AThreadBlockedWithTheForegroundWindowDoesNotHoldUpAClickOnAnother) {
  OtherThread other(WS_POPUP | WS_VISIBLE, RECT{0, 300, 200, 400});
  OtherThread busy(WS_POPUP | WS_VISIBLE, RECT{300, 0, 400, 100});
  busy.ui().Run([&] { SetActiveWindow(busy.hwnd()); });
  ASSERT_EQ(GetForegroundWindow(), busy.hwnd());
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::future<void> blocked = busy.ui().RunAsync([release] { WaitForSingleObject(release, INFINITE); });

  // The injecting thread owns no window, as the display's reader does not.
  std::future<void> click = std::async(std::launch::async, [] { Click(50, 350); });
  const bool delivered = click.wait_for(seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(delivered) << "the click waited for the blocked thread";
  EXPECT_TRUE(Eventually([&] { return other.window().Count(WM_LBUTTONDOWN) == 1; }));
  EXPECT_EQ(GetForegroundWindow(), other.hwnd());

  SetEvent(release);
  blocked.wait();
  click.wait();
  EXPECT_TRUE(Eventually([&] {
    for (const qt::RecordedMessage& message : busy.window().MessagesOf(WM_ACTIVATE)) {
      if (LOWORD(message.wParam) == WA_INACTIVE) return true;
    }
    return false;
  })) << "the blocked thread hears of its deactivation once it runs again";
  CloseHandle(release);
}

}  // namespace
