#include <map>
#include <optional>
#include <vector>

#include "WindowFixture.h"
#include "qt/MessageRecorder.h"

namespace {

class InputTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    SetWindowPos(parent_.hwnd(), HWND_TOP, 0, 0, 200, 200, SWP_NOACTIVATE);
    SetWindowPos(child_.hwnd(), nullptr, 50, 50, 50, 50, SWP_NOZORDER);
    qt::PumpUntilIdle();
  }

  qt::MessageRecorder parent_{nullptr, WS_VISIBLE};
  qt::MessageRecorder child_{parent_.hwnd(), WS_VISIBLE, 1};
};

// Windows of a class with CS_DBLCLKS record their message numbers here.
std::vector<UINT> g_doubleClickClassMessages;

LRESULT CALLBACK DoubleClickProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) g_doubleClickClassMessages.push_back(message);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateDoubleClickWindow() {
  static const bool registered = [] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    info.style = CS_DBLCLKS;
    info.lpfnWndProc = DoubleClickProc;
    info.lpszClassName = L"DoubleClickWindow";
    return RegisterClassExW(&info) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExW(0, L"DoubleClickWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                         nullptr, nullptr);
}

TEST_F(InputTest, AClickGoesToTheChildUnderThePointInClientCoordinates) {
  SetActiveWindow(nullptr);
  Click(60, 70);
  qt::PumpUntilIdle();
  ASSERT_EQ(child_.Count(WM_LBUTTONDOWN), 1u);
  EXPECT_EQ(child_.MessagesOf(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(child_.Count(WM_LBUTTONUP), 1u);
  EXPECT_EQ(parent_.Count(WM_LBUTTONDOWN), 0u);
  EXPECT_EQ(GetActiveWindow(), parent_.hwnd());
  EXPECT_EQ(child_.Count(WM_MOUSEACTIVATE), 1u);
}

TEST_F(InputTest, SetCursorIsSentBeforeTheMouseMoveArrives) {
  child_.Clear();
  qw::InjectMouse(qw::MouseKind::Move, 60, 60);
  EXPECT_EQ(child_.MessageIds(), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR}));
  EXPECT_EQ(LOWORD(child_.MessagesOf(WM_SETCURSOR)[0].lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(child_.MessagesOf(WM_SETCURSOR)[0].lParam), static_cast<WORD>(WM_MOUSEMOVE));
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.MessageIds(), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}));
}

TEST_F(InputTest, CaptureKeepsTheMouseOnTheCapturingWindow) {
  SetCapture(child_.hwnd());
  qw::InjectMouse(qw::MouseKind::Move, 500, 400);
  qt::PumpUntilIdle();
  ASSERT_EQ(child_.Count(WM_MOUSEMOVE), 1u);
  EXPECT_EQ(child_.MessagesOf(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(450, 350));
  ReleaseCapture();
  EXPECT_EQ(child_.Count(WM_CAPTURECHANGED), 1u);
  qw::InjectMouse(qw::MouseKind::Move, 10, 10);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_MOUSEMOVE), 1u);
  EXPECT_EQ(parent_.Count(WM_MOUSEMOVE), 1u);
}

TEST_F(InputTest, DisabledWindowsGetNoInput) {
  EnableWindow(child_.hwnd(), FALSE);
  Click(60, 60);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_LBUTTONDOWN), 0u);
  EnableWindow(parent_.hwnd(), FALSE);
  Click(10, 10);
  qt::PumpUntilIdle();
  EXPECT_EQ(parent_.Count(WM_LBUTTONDOWN), 1u);  // the first click, given over by the disabled child
  EnableWindow(child_.hwnd(), TRUE);
  qw::InjectMouse(qw::MouseKind::Move, 70, 70);
  Click(60, 60);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_MOUSEMOVE), 0u) << "the children of a disabled window (a main window under a modal box) hear nothing";
  EXPECT_EQ(child_.Count(WM_LBUTTONDOWN), 0u);
}

TEST_F(InputTest, HttransparentPassesTheClickToTheWindowBelow) {
  child_.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    return std::nullopt;
  });
  Click(60, 60);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_LBUTTONDOWN), 0u);
  EXPECT_EQ(parent_.Count(WM_LBUTTONDOWN), 1u);
}

TEST_F(InputTest, TheChildUnderThePointIsAskedBeforeItsParent) {
  // A borderless window that sizes from a band along its edge: the band answers only where no
  // child covers it.
  parent_.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_NCHITTEST) return HTLEFT;
    return std::nullopt;
  });
  parent_.Clear();
  Click(60, 60);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_LBUTTONDOWN), 1u);
  EXPECT_EQ(parent_.Count(WM_NCHITTEST), 0u);
  qw::InjectMouse(qw::MouseKind::Move, 10, 10);
  qt::PumpUntilIdle();
  ASSERT_FALSE(parent_.MessagesOf(WM_SETCURSOR).empty());
  EXPECT_EQ(LOWORD(parent_.MessagesOf(WM_SETCURSOR).back().lParam), HTLEFT);
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleTheTimeAndTheDistance) {
  struct Case {
    uint64_t gapMs;
    int dx;
    bool doubleClickClass;
    bool expectDouble;
  };
  const Case cases[] = {
      {100, 0, true, true}, {600, 0, true, false}, {100, 5, true, false}, {100, 0, false, false},
  };
  for (const Case& c : cases) {
    Park();
    g_doubleClickClassMessages.clear();
    const HWND plain = parent_.hwnd();
    const HWND special = CreateDoubleClickWindow();
    SetWindowPos(c.doubleClickClass ? special : plain, HWND_TOP, 0, 0, 100, 100, SWP_NOACTIVATE);
    parent_.Clear();
    Click(20, 20);
    clock_.Advance(c.gapMs);
    Click(20 + c.dx, 20);
    qt::PumpUntilIdle();
    const size_t doubles = c.doubleClickClass
                               ? std::count(g_doubleClickClassMessages.begin(), g_doubleClickClassMessages.end(),
                                            static_cast<UINT>(WM_LBUTTONDBLCLK))
                               : parent_.Count(WM_LBUTTONDBLCLK);
    EXPECT_EQ(doubles, c.expectDouble ? 1u : 0u) << c.gapMs << " " << c.dx << " " << c.doubleClickClass;
    DestroyWindow(special);
  }
}

TEST_F(InputTest, TrackMouseEventHoversAfterTheHoverTimeAndLeaves) {
  qw::InjectMouse(qw::MouseKind::Move, 60, 60);
  qt::PumpUntilIdle();
  TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, child_.hwnd(), HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&track));
  clock_.Advance(399);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_MOUSEHOVER), 0u);
  clock_.Advance(1);
  qt::PumpUntilIdle();
  ASSERT_EQ(child_.Count(WM_MOUSEHOVER), 1u);
  EXPECT_EQ(child_.MessagesOf(WM_MOUSEHOVER)[0].lParam, MAKELPARAM(10, 10));
  qw::InjectMouse(qw::MouseKind::Move, 10, 10);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_MOUSELEAVE), 1u);
  clock_.Advance(1000);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_MOUSEHOVER), 1u);
}

TEST_F(InputTest, ThePointerLeavingTheProgramEndsTheTracking) {
  qw::InjectMouse(qw::MouseKind::Move, 60, 60);
  qt::PumpUntilIdle();
  TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, child_.hwnd(), HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&track));
  qw::InjectMouseLeave();
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_MOUSELEAVE), 1u);
  clock_.Advance(1000);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_MOUSEHOVER), 0u) << "the hover was tracked no more";
  track.dwFlags = TME_QUERY;
  ASSERT_TRUE(TrackMouseEvent(&track));
  EXPECT_EQ(track.dwFlags, 0u);
}

TEST_F(InputTest, TheWheelGoesToTheWindowUnderThePointerInScreenCoordinates) {
  SetFocus(parent_.hwnd());
  qw::InjectMouse(qw::MouseKind::Wheel, 60, 70, 0, -WHEEL_DELTA);
  qt::PumpUntilIdle();
  ASSERT_EQ(child_.Count(WM_MOUSEWHEEL), 1u);
  const qt::RecordedMessage wheel = child_.MessagesOf(WM_MOUSEWHEEL)[0];
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel.wParam), -WHEEL_DELTA);
  EXPECT_EQ(wheel.lParam, MAKELPARAM(60, 70));
}

TEST_F(InputTest, TheWheelOverNoWindowGoesToTheFocusWindow) {
  SetFocus(child_.hwnd());
  qw::InjectMouse(qw::MouseKind::Wheel, -3000, -3000, 0, WHEEL_DELTA);
  qt::PumpUntilIdle();
  EXPECT_EQ(child_.Count(WM_MOUSEWHEEL), 1u);
}

TEST_F(InputTest, KeysBecomeCharactersAndFollowTheKeyState) {
  SetFocus(child_.hwnd());
  std::vector<SHORT> stateSeen;
  child_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_KEYDOWN || message == WM_KEYUP) stateSeen.push_back(GetKeyState('A'));
    return std::nullopt;
  });
  qw::InjectKey('A', true);
  qw::InjectKey('A', false);
  qw::InjectKey(VK_SHIFT, true);
  qw::InjectKey('A', true);
  qw::InjectKey('A', false);
  qw::InjectKey(VK_SHIFT, false);
  qw::InjectKey('E', true, 0x12, false, L'\u00e9');
  qw::InjectKey('E', false);
  EXPECT_LT(GetAsyncKeyState('A'), 1);
  qt::PumpUntilIdle();
  std::vector<WPARAM> characters;
  for (const auto& message : child_.MessagesOf(WM_CHAR)) characters.push_back(message.wParam);
  EXPECT_EQ(characters, (std::vector<WPARAM>{L'a', L'A', L'\u00e9'}));
  ASSERT_GE(stateSeen.size(), 2u);
  EXPECT_LT(stateSeen[0], 0);
  EXPECT_GE(stateSeen[1], 0);
  const auto keyDowns = child_.MessagesOf(WM_KEYDOWN);
  ASSERT_EQ(keyDowns.size(), 4u);
  EXPECT_EQ((keyDowns[3].lParam >> 16) & 0xFF, 0x12);
  const auto keyUps = child_.MessagesOf(WM_KEYUP);
  EXPECT_NE(keyUps[0].lParam & (1u << 31), 0);
}

TEST_F(InputTest, PeekWithoutRemovingSeesWaitingInputAfterPostedMessages) {
  qw::InjectMouse(qw::MouseKind::Move, 60, 60);
  PostMessageW(child_.hwnd(), WM_USER, 0, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0x400, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_NE(HIWORD(GetQueueStatus(QS_INPUT)), 0u);
  qt::PumpUntilIdle();
}

TEST_F(InputTest, AnInjectedCombinationPostsTheRegisteredHotKey) {
  ASSERT_TRUE(RegisterHotKey(child_.hwnd(), 7, MOD_CONTROL | MOD_NOREPEAT, 'K'));
  SetLastError(0);
  EXPECT_FALSE(RegisterHotKey(parent_.hwnd(), 8, MOD_CONTROL, 'K'));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
  qw::InjectKey(VK_CONTROL, true);
  qw::InjectKey('K', true);
  qw::InjectKey('K', false);
  qw::InjectKey(VK_CONTROL, false);
  qt::PumpUntilIdle();
  ASSERT_EQ(child_.Count(WM_HOTKEY), 1u);
  EXPECT_EQ(child_.MessagesOf(WM_HOTKEY)[0].wParam, 7u);
  EXPECT_EQ(child_.MessagesOf(WM_HOTKEY)[0].lParam, MAKELPARAM(MOD_CONTROL, 'K'));
  EXPECT_TRUE(UnregisterHotKey(child_.hwnd(), 7));
  EXPECT_FALSE(UnregisterHotKey(child_.hwnd(), 7));
}

}  // namespace
