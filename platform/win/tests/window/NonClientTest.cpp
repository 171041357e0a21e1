/*
 * Checks how window styles turn into a frame around the client area, and how mouse input on that
 * frame moves or sizes the window. The tests create a plain recorder window, write its styles with
 * SetWindowLongW and then place it with SetWindowPos. Results are read back as client and window
 * rectangles, hit-test codes and counts of recorded messages. Handlers set on the recorder answer
 * one kind of message and decline the rest with an empty optional.
 */
#include <optional>

#include "WindowFixture.h"
#include "qt/MessageRecorder.h"

namespace {

using NonClientTest = WindowFixture;

struct StyleCase {
  DWORD style;
  DWORD exStyle;
};

TEST_F(NonClientTest, AdjustWindowRectExGivesTheWindowForAClientArea) {
  const StyleCase cases[] = {
      {WS_POPUP, 0},
      {WS_POPUP | WS_BORDER, 0},
      {WS_CAPTION | WS_THICKFRAME, 0},
      {WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE},
      {WS_POPUP | WS_DLGFRAME, WS_EX_STATICEDGE},
      {WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW},
  };
  for (const StyleCase& c : cases) {
    // Starts as the wanted client area. AdjustWindowRectEx grows it outwards, so left and top may
    // turn negative and the window size has to be taken as right - left and bottom - top.
    RECT rect{0, 0, 200, 100};
    ASSERT_TRUE(AdjustWindowRectEx(&rect, c.style, FALSE, c.exStyle));
    qt::MessageRecorder window(nullptr, 0);
    SetWindowLongW(window.hwnd(), GWL_STYLE, static_cast<LONG>(c.style));
    SetWindowLongW(window.hwnd(), GWL_EXSTYLE, static_cast<LONG>(c.exStyle));
    // Changing the style bits does not recompute the frame; SWP_FRAMECHANGED does, by sending
    // WM_NCCALCSIZE even if the size stays the same.
    SetWindowPos(window.hwnd(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT client{};
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(client, (RECT{0, 0, 200, 100})) << std::hex << c.style << " " << c.exStyle;
  }
}

TEST_F(NonClientTest, CaptionAndSizingFrameSurroundTheClientArea) {
  qt::MessageRecorder window(nullptr, 0);
  SetWindowLongW(window.hwnd(), GWL_STYLE, WS_CAPTION | WS_THICKFRAME | WS_VSCROLL);
  SetWindowPos(window.hwnd(), nullptr, 10, 20, 300, 200, SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT client{};
  GetClientRect(window.hwnd(), &client);
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  // The scroll bar narrows the client area on the right only, so it counts in the width here but
  // not in the origin below. One frame width serves both axes, so the sizing frame must be equally
  // thick on all sides.
  EXPECT_EQ(client, (RECT{0, 0, 300 - 2 * frame - GetSystemMetrics(SM_CXVSCROLL), 200 - 2 * frame - caption}));
  POINT origin{0, 0};
  ClientToScreen(window.hwnd(), &origin);
  EXPECT_EQ(origin.x, 10 + frame);
  EXPECT_EQ(origin.y, 20 + frame + caption);
  EXPECT_EQ(WindowRectOf(window.hwnd()), (RECT{10, 20, 310, 220}));
}

TEST_F(NonClientTest, AWindowAnsweringNcCalcSizeDecidesItsClientArea) {
  qt::MessageRecorder window(nullptr, 0);
  window.SetHandler([](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    // Only with a nonzero wParam does lParam point to NCCALCSIZE_PARAMS. rgrc[0] arrives as the
    // new window rectangle and leaves as the client area, so 200 less 5 on each side gives 190,
    // whatever the caption and frame styles say.
    if (message != WM_NCCALCSIZE || !wParam) return std::nullopt;
    InflateRect(&reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0], -5, -5);
    return 0;
  });
  SetWindowLongW(window.hwnd(), GWL_STYLE, WS_CAPTION | WS_THICKFRAME);
  SetWindowPos(window.hwnd(), nullptr, 0, 0, 200, 200, SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT client{};
  GetClientRect(window.hwnd(), &client);
  EXPECT_EQ(client, (RECT{0, 0, 190, 190}));
}

TEST_F(NonClientTest, DefaultHitTestNamesEveryPart) {
  qt::MessageRecorder window(nullptr, 0);
  SetWindowLongW(window.hwnd(), GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VSCROLL);
  SetWindowPos(window.hwnd(), nullptr, 100, 100, 300, 200, SWP_NOZORDER | SWP_FRAMECHANGED);
  struct HitCase {
    int x, y;
    LRESULT code;
  };
  // Points are in screen coordinates and the window covers 100..400 by 100..300. So x = 398 is two
  // pixels inside the right edge, and (50, 50) misses the window.
  const HitCase cases[] = {
      {250, 110, HTCAPTION},   {200, 200, HTCLIENT},     {101, 200, HTLEFT},     {398, 200, HTRIGHT},
      {250, 101, HTTOP},       {250, 298, HTBOTTOM},     {101, 101, HTTOPLEFT},  {398, 298, HTBOTTOMRIGHT},
      {108, 112, HTSYSMENU},   {390, 112, HTCLOSE},      {380, 200, HTVSCROLL},  {50, 50, HTNOWHERE},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.code) << c.x << "," << c.y;
  }
}

TEST_F(NonClientTest, DragOnTheCaptionMovesAndOnTheBorderSizes) {
  qt::MessageRecorder window(nullptr, WS_VISIBLE);
  SetWindowLongW(window.hwnd(), GWL_STYLE, static_cast<LONG>(WS_VISIBLE | WS_POPUP | WS_THICKFRAME));
  SetWindowPos(window.hwnd(), HWND_TOP, 100, 100, 200, 150, SWP_FRAMECHANGED);
  window.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NCHITTEST) return std::nullopt;
    const LRESULT code = DefWindowProcW(hwnd, message, 0, lParam);
    // The popup has no caption, so its client area poses as one; border codes pass through
    // unchanged, which lets the second drag size the window.
    return code == HTCLIENT ? HTCAPTION : code;
  });
  // The whole drag is queued before pumping, so the modal move loop finds its moves and its
  // release waiting. From 150,150 to 180,170 is an offset of 30,20, which shifts the window from
  // 100,100 to 130,120.
  qw::InjectMouse(qw::MouseKind::LeftDown, 150, 150);
  qw::InjectMouse(qw::MouseKind::Move, 160, 155);
  qw::InjectMouse(qw::MouseKind::Move, 180, 170);
  qw::InjectMouse(qw::MouseKind::LeftUp, 180, 170);
  qt::PumpUntilIdle();
  EXPECT_EQ(WindowRectOf(window.hwnd()), (RECT{130, 120, 330, 270}));
  EXPECT_EQ(window.Count(WM_ENTERSIZEMOVE), 1u);
  EXPECT_EQ(window.Count(WM_EXITSIZEMOVE), 1u);
  EXPECT_EQ(GetCapture(), nullptr);

  // The right edge now lies at 330, so 328 hits the sizing border; dragging 30 pixels moves that
  // edge to 360 and leaves the other three.
  qw::InjectMouse(qw::MouseKind::LeftDown, 328, 200);
  qw::InjectMouse(qw::MouseKind::Move, 358, 200);
  qw::InjectMouse(qw::MouseKind::LeftUp, 358, 200);
  qt::PumpUntilIdle();
  EXPECT_EQ(WindowRectOf(window.hwnd()), (RECT{130, 120, 360, 270}));
  // Nothing clears the recorder between the drags, so a WM_SIZING sent during the caption move
  // would upset this count too.
  EXPECT_EQ(window.Count(WM_SIZING), 2u);
}

TEST_F(NonClientTest, SizingStopsAtTheMinimumTrackingSize) {
  qt::MessageRecorder window(nullptr, 0);
  SetWindowLongW(window.hwnd(), GWL_STYLE, WS_OVERLAPPEDWINDOW);
  window.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_GETMINMAXINFO) return std::nullopt;
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{150, 120};
    return 0;
  });
  // The handler must be in place before this call, which asks for 50 by 50 and gets the 150 by 120
  // minimum.
  SetWindowPos(window.hwnd(), nullptr, 0, 0, 50, 50, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(WindowRectOf(window.hwnd()), (RECT{0, 0, 150, 120}));
}

}  // namespace
