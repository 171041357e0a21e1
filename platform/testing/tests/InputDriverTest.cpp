#include <gmock/gmock.h>

#include "DriverFixture.h"
#include "qt/InputDriver.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

struct ClickCase {
  const char* name;
  void (*click)(HWND, int, int, qt::Modifiers);
  std::vector<UINT> messages;
};

class ClickKinds : public DriverTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickKinds, ArriveAtClientCoordinatesOfAFramedWindow) {
  GetParam().click(window_, 30, 40, 0);
  EXPECT_THAT(ButtonAndKeyIds(), ElementsAreArray(GetParam().messages));
  for (const auto& record : Inputs()) {
    const POINT pt = PointOf(record.lParam);
    EXPECT_EQ(pt.x, 30);
    EXPECT_EQ(pt.y, 40);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Driver, ClickKinds,
    ::testing::Values(ClickCase{"Left", &qt::Click, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
                      ClickCase{"Right", &qt::RightClick, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
                      ClickCase{"Double", &qt::DoubleClick,
                                {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverTest, ClicksSeparatedByTheDoubleClickTimeStaySingle) {
  qt::Click(window_, 10, 10);
  clock_.Advance(GetDoubleClickTime() + 1);
  qt::Click(window_, 10, 10);
  EXPECT_THAT(ButtonAndKeyIds(), ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP));
}

TEST_F(DriverTest, ClickWithControlHoldsControlDuringThePress) {
  qt::Click(window_, 10, 10, MOD_CONTROL);
  const auto downs = InputsOf(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_TRUE(downs[0].wParam & MK_CONTROL);
  EXPECT_TRUE(downs[0].controlDown);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
}

TEST_F(DriverTest, DragPassesThroughIntermediatePointsAndFollowsTheCapture) {
  captureOnPress_ = true;
  RECT client{};
  GetClientRect(window_, &client);
  const POINT outside{client.right + 50, client.bottom + 30};
  qt::Drag(window_, POINT{10, 10}, outside, 3);
  EXPECT_THAT(ButtonAndKeyIds(), ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CAPTURECHANGED));
  std::vector<POINT> moves;
  for (const auto& record : InputsOf(WM_MOUSEMOVE)) moves.push_back(PointOf(record.lParam));
  ASSERT_GE(moves.size(), 4u);
  for (size_t i = 1; i < moves.size(); ++i) {
    EXPECT_GE(moves[i].x, moves[i - 1].x);
    EXPECT_GE(moves[i].y, moves[i - 1].y);
  }
  EXPECT_EQ(moves.back().x, outside.x);
  EXPECT_EQ(moves.back().y, outside.y);
  const auto ups = InputsOf(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(PointOf(ups[0].lParam).x, outside.x);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DriverTest, DragOnTheCaptionMovesTheWindow) {
  RECT before{};
  GetWindowRect(window_, &before);
  POINT caption{before.left + 60, before.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  ScreenToClient(window_, &caption);
  qt::Drag(window_, caption, POINT{caption.x + 70, caption.y + 25});
  RECT after{};
  GetWindowRect(window_, &after);
  EXPECT_EQ(after.left - before.left, 70);
  EXPECT_EQ(after.top - before.top, 25);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(GetCapture(), nullptr);
}

LRESULT CALLBACK CaptionEverywhere(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST) return HTCAPTION;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(DriverTest, DragOnAWindowThatAnswersCaptionToHitTestingMovesIt) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CaptionEverywhere;
  windowClass.lpszClassName = L"QtCaptionEverywhere";
  RegisterClassW(&windowClass);
  const HWND popup = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 500, 400, 120, 90,
                                     nullptr, nullptr, nullptr, nullptr);
  qt::Drag(popup, POINT{60, 45}, POINT{20, 5});
  RECT rect{};
  GetWindowRect(popup, &rect);
  EXPECT_EQ(rect.left, 460);
  EXPECT_EQ(rect.top, 360);
  EXPECT_EQ(rect.right - rect.left, 120);
  DestroyWindow(popup);
}

// Drags itself by the cursor's screen position, confining the cursor while the
// button is down, as a custom title bar does.
LRESULT CALLBACK SelfDragging(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  static POINT last;
  switch (message) {
    case WM_LBUTTONDOWN: {
      SetCapture(hwnd);
      GetCursorPos(&last);
      const RECT confine{0, 0, 300, 300};
      ClipCursor(&confine);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (GetCapture() != hwnd) return 0;
      POINT now;
      GetCursorPos(&now);
      RECT rect;
      GetWindowRect(hwnd, &rect);
      MoveWindow(hwnd, rect.left + now.x - last.x, rect.top + now.y - last.y, rect.right - rect.left,
                 rect.bottom - rect.top, TRUE);
      last = now;
      return 0;
    }
    case WM_LBUTTONUP:
      ClipCursor(nullptr);
      ReleaseCapture();
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

TEST_F(DriverTest, SelfDraggedWindowStopsWhereTheConfinedCursorStops) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = SelfDragging;
  windowClass.lpszClassName = L"QtSelfDragging";
  RegisterClassW(&windowClass);
  const HWND popup = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 100, 100, 80, 40,
                                     nullptr, nullptr, nullptr, nullptr);
  qt::Drag(popup, POINT{10, 10}, POINT{400, 50});
  RECT rect{};
  GetWindowRect(popup, &rect);
  EXPECT_EQ(rect.left, 100 + 299 - 110) << "the cursor stops at the confining rectangle's last column";
  EXPECT_EQ(rect.top, 100 + 50 - 10);
  RECT clip{};
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right, GetSystemMetrics(SM_CXVIRTUALSCREEN)) << "freed on release";
  DestroyWindow(popup);
}

TEST_F(DriverTest, WheelTurnsByWholeNotches) {
  qt::Wheel(window_, 20, 20, -2);
  const auto wheels = InputsOf(WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -2 * WHEEL_DELTA);
  POINT expected{20, 20};
  ClientToScreen(window_, &expected);
  EXPECT_EQ(PointOf(wheels[0].lParam).x, expected.x);
  EXPECT_EQ(PointOf(wheels[0].lParam).y, expected.y);
}

TEST_F(DriverTest, KeyWithModifiersPressesThemAroundTheKey) {
  qt::Key('S', MOD_CONTROL);
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const auto& record : Inputs()) {
    if (record.message == WM_KEYDOWN || record.message == WM_KEYUP) keys.emplace_back(record.message, record.wParam);
  }
  EXPECT_THAT(keys, ElementsAre(std::pair<UINT, WPARAM>{WM_KEYDOWN, VK_CONTROL}, std::pair<UINT, WPARAM>{WM_KEYDOWN, 'S'},
                                std::pair<UINT, WPARAM>{WM_KEYUP, 'S'}, std::pair<UINT, WPARAM>{WM_KEYUP, VK_CONTROL}));
  EXPECT_TRUE(InputsOf(WM_KEYDOWN)[1].controlDown);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
}

TEST_F(DriverTest, AltKeysArriveAsSystemKeys) {
  qt::Key('F', MOD_ALT);
  const auto systemDowns = InputsOf(WM_SYSKEYDOWN);
  ASSERT_EQ(systemDowns.size(), 2u);
  EXPECT_EQ(systemDowns[1].wParam, static_cast<WPARAM>('F'));
}

TEST_F(DriverTest, TypeDeliversEveryCharacterInOrder) {
  const std::wstring text = L"aZ 9,中文";
  qt::Type(text);
  std::wstring typed;
  for (const auto& record : InputsOf(WM_CHAR)) typed += static_cast<wchar_t>(record.wParam);
  EXPECT_EQ(typed, text);
  EXPECT_EQ(InputsOf(WM_KEYDOWN).size(), 5u);  // a, shift, Z, space, 9; the rest come from the input method
}

TEST_F(DriverTest, TypedNewlineIsTheEnterKey) {
  qt::Type(L"\n");
  ASSERT_EQ(InputsOf(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(InputsOf(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_RETURN));
  ASSERT_EQ(InputsOf(WM_CHAR).size(), 1u);
  EXPECT_EQ(InputsOf(WM_CHAR)[0].wParam, static_cast<WPARAM>(L'\r'));
}

}  // namespace
