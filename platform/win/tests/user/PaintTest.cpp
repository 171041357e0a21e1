#include "UserFixture.h"
#include "qt/MessageRecorder.h"

namespace {

class PaintTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    MoveWindow(recorder_.hwnd(), 0, 0, 200, 100, FALSE);
    ShowWindow(recorder_.hwnd(), SW_SHOWNA);
    qt::PumpUntilIdle();
    recorder_.Clear();
  }
  qt::MessageRecorder recorder_;
};

TEST_F(PaintTest, InvalidAreasAreUnitedAndPaintedOnceWhenTheQueueIsEmpty) {
  const RECT first{10, 10, 20, 20};
  const RECT second{50, 5, 60, 15};
  InvalidateRect(recorder_.hwnd(), &first, FALSE);
  InvalidateRect(recorder_.hwnd(), &second, TRUE);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(recorder_.hwnd(), &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 5);
  EXPECT_EQ(update.right, 60);
  EXPECT_EQ(update.bottom, 20);
  qt::PumpUntilIdle();
  EXPECT_EQ(recorder_.Count(WM_PAINT), 1u);
  EXPECT_FALSE(GetUpdateRect(recorder_.hwnd(), &update, FALSE));
}

TEST_F(PaintTest, BeginPaintGivesTheAreaAndValidates) {
  const RECT area{0, 0, 500, 40};
  InvalidateRect(recorder_.hwnd(), &area, FALSE);
  RECT painted{};
  recorder_.SetHandler([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    painted = paint.rcPaint;
    EndPaint(hwnd, &paint);
    return 0;
  });
  qt::PumpUntilIdle();
  EXPECT_EQ(painted.right, 200);  // clipped to the client area
  EXPECT_EQ(painted.bottom, 40);
}

TEST_F(PaintTest, AHandlerThatValidatesNothingDoesNotPaintForever) {
  recorder_.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return message == WM_PAINT ? std::optional<LRESULT>(0) : std::nullopt;
  });
  InvalidateRect(recorder_.hwnd(), nullptr, FALSE);
  qt::PumpUntilIdle();
  EXPECT_EQ(recorder_.Count(WM_PAINT), 1u);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceAndValidateRectCancels) {
  InvalidateRect(recorder_.hwnd(), nullptr, FALSE);
  UpdateWindow(recorder_.hwnd());
  EXPECT_EQ(recorder_.Count(WM_PAINT), 1u);
  UpdateWindow(recorder_.hwnd());
  EXPECT_EQ(recorder_.Count(WM_PAINT), 1u);
  InvalidateRect(recorder_.hwnd(), nullptr, FALSE);
  ValidateRect(recorder_.hwnd(), nullptr);
  qt::PumpUntilIdle();
  EXPECT_EQ(recorder_.Count(WM_PAINT), 1u);
}

TEST_F(PaintTest, HiddenWindowsGetNoPaint) {
  ShowWindow(recorder_.hwnd(), SW_HIDE);
  InvalidateRect(recorder_.hwnd(), nullptr, FALSE);
  qt::PumpUntilIdle();
  EXPECT_EQ(recorder_.Count(WM_PAINT), 0u);
  ShowWindow(recorder_.hwnd(), SW_SHOWNA);
  qt::PumpUntilIdle();
  EXPECT_EQ(recorder_.Count(WM_PAINT), 1u);
}

}  // namespace
