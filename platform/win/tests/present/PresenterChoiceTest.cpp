/*
 * Checks which presenter is picked from two environment values, then runs the headless one for
 * real. Those tests set QORVI_DISPLAY before StartPresenter, act through ordinary window calls,
 * and look at the result through the presenter's own queries. Both end with StopPresenter and
 * unset the variable, because the environment and the running presenter are shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <windows.h>

#include "qt/Pump.h"
#include "qw/ImageCodec.h"
#include "qw/Input.h"
#include "qw/Presenter.h"

namespace {

// A null string stands for a variable that is not set, so unset and empty can be tried apart.
struct Choice {
  const char* qorviDisplay;
  const char* display;
  qw::PresenterKind expected;
};

TEST(PresenterChoiceTest, QorviDisplayWinsElseDisplayMeansX11) {
  // A named presenter beats the display: "headless" with ":0" stays headless, and "x11" needs no
  // display string. An unknown name such as "wayland" gives Headless even though ":0" is there.
  const Choice cases[] = {
      {nullptr, nullptr, qw::PresenterKind::Headless}, {nullptr, "", qw::PresenterKind::Headless},
      {nullptr, ":0", qw::PresenterKind::X11},         {"headless", ":0", qw::PresenterKind::Headless},
      {"x11", nullptr, qw::PresenterKind::X11},        {"wayland", ":0", qw::PresenterKind::Headless},
  };
  for (const Choice& choice : cases) {
    EXPECT_EQ(qw::ChoosePresenterKind(choice.qorviDisplay, choice.display), choice.expected)
        << (choice.qorviDisplay ? choice.qorviDisplay : "-") << " " << (choice.display ? choice.display : "-");
  }
}

LRESULT CALLBACK GreenProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wp, lp);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  const HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
  FillRect(dc, &paint.rcPaint, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &paint);
  return 0;
}

// A file that cannot be opened gives an empty vector, which then has to fail in the decoder.
std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(HeadlessPresenterTest, ShowsNothingButScreenshotsThePaintedWindow) {
  setenv("QORVI_DISPLAY", "headless", 1);
  ASSERT_EQ(qw::StartPresenter(), qw::PresenterKind::Headless);
  WNDCLASSW wc{};
  wc.lpfnWndProc = GreenProc;
  wc.lpszClassName = L"HeadlessPresenterTest";
  RegisterClassW(&wc);
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 10, 20, 64, 48, nullptr,
                                      nullptr, nullptr, nullptr);
  // The window is painted from its message queue, so the queue is emptied before the presenter is
  // synchronised and the picture taken.
  qt::PumpUntilIdle();
  EXPECT_TRUE(qw::SyncPresenter());
  EXPECT_EQ(qw::ShownWindowId(window), 0u);

  const char* path = "headless_presenter_window.png";
  ASSERT_TRUE(qw::ScreenshotWindow(window, path));
  const auto picture = qw::DecodePng(ReadFile(path));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 64);
  EXPECT_EQ(picture->height, 48);
  // The centre pixel is GreenProc's fill: RGB(0, 200, 0) is green 0xC8, under full alpha 0xFF.
  EXPECT_EQ(picture->At(32, 24), 0xFF00C800u);

  DestroyWindow(window);
  qt::PumpUntilIdle();
  std::remove(path);
  qw::StopPresenter();
  EXPECT_EQ(qw::RunningPresenter(), qw::PresenterKind::None);
  unsetenv("QORVI_DISPLAY");
}

TEST(HeadlessPresenterTest, HoldsTheHotKeysRegisteredBeforeAndAfterItStarted) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"HotKeyOwner";
  RegisterClassW(&wc);
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                      nullptr);
  // Registered before the presenter runs, while the second key comes after the start; both must
  // end up in the same list.
  ASSERT_TRUE(RegisterHotKey(window, 1, MOD_CONTROL, 'R'));
  setenv("QORVI_DISPLAY", "headless", 1);
  ASSERT_EQ(qw::StartPresenter(), qw::PresenterKind::Headless);
  ASSERT_TRUE(RegisterHotKey(window, 2, MOD_ALT | MOD_SHIFT, VK_F5));
  const qw::HotKeyGrab ctrlR{MOD_CONTROL, 'R'};
  const qw::HotKeyGrab altShiftF5{MOD_ALT | MOD_SHIFT, VK_F5};
  EXPECT_EQ(qw::GrabbedHotKeys(), (std::vector<qw::HotKeyGrab>{ctrlR, altShiftF5}));

  // What the display reports for a held combination reaches the registering window.
  EXPECT_TRUE(qw::InjectHotKey(MOD_ALT | MOD_SHIFT, VK_F5));
  // Takes the modifier of one registered key and the key of the other, so a match on either part
  // alone would show up here.
  EXPECT_FALSE(qw::InjectHotKey(MOD_CONTROL, VK_F5));
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, window, WM_HOTKEY, WM_HOTKEY, PM_REMOVE));
  EXPECT_EQ(message.wParam, 2u);
  EXPECT_EQ(message.lParam, MAKELPARAM(MOD_ALT | MOD_SHIFT, VK_F5));
  // One injection posts one message, and the refused combination left none behind.
  EXPECT_FALSE(PeekMessageW(&message, window, WM_HOTKEY, WM_HOTKEY, PM_REMOVE));

  ASSERT_TRUE(UnregisterHotKey(window, 1));
  EXPECT_EQ(qw::GrabbedHotKeys(), std::vector<qw::HotKeyGrab>{altShiftF5});
  ASSERT_TRUE(UnregisterHotKey(window, 2));
  EXPECT_TRUE(qw::GrabbedHotKeys().empty());
  DestroyWindow(window);
  qw::StopPresenter();
  unsetenv("QORVI_DISPLAY");
}

}  // namespace
