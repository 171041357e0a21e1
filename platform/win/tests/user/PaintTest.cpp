/*
 * Checks how invalid areas build up, when they turn into WM_PAINT and what clears them, first for
 * a single window and then for a parent with a child. Tests invalidate, pump until idle and then
 * look at the recorded message counts or the painting order. Both fixtures pump away the paint
 * caused by showing the window before a test starts to record.
 */
#include "UserFixture.h"
#include "qt/MessageRecorder.h"

namespace {

class PaintTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    MoveWindow(recorder_.hwnd(), 0, 0, 200, 100, FALSE);
    ShowWindow(recorder_.hwnd(), SW_SHOWNA);
    // Handles the paint from showing the window, and Clear then drops it from the record, so the
    // tests count WM_PAINT from zero.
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
  // The update area is the bounding box of both rectangles: left min(10, 50), top min(10, 5),
  // right max(20, 60) and bottom max(20, 15).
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
  // Answers WM_PAINT without BeginPaint, so the handler itself leaves the area invalid; the pump
  // must still come to an end after one paint.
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
  // The first call left nothing invalid, so this one sends no message and the count stays at 1.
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
  // Showing the window again brings the one paint that was held back while it was hidden.
  ShowWindow(recorder_.hwnd(), SW_SHOWNA);
  qt::PumpUntilIdle();
  EXPECT_EQ(recorder_.Count(WM_PAINT), 1u);
}

}  // namespace

namespace {

// Which of a parent and its child painted, in order.
class ChildPaintTest : public UserTest {
 protected:
  // Called by each test and not from SetUp, because the parent's style differs between tests and
  // must be known when the window is created. The handlers are installed after the pump, so order_
  // holds only paints the test causes.
  void Build(DWORD parentStyle) {
    parent_ = std::make_unique<qt::MessageRecorder>(nullptr, WS_POPUP | parentStyle);
    child_ = std::make_unique<qt::MessageRecorder>(parent_->hwnd(), WS_CHILD | WS_VISIBLE, 5);
    MoveWindow(parent_->hwnd(), 0, 0, 200, 100, FALSE);
    MoveWindow(child_->hwnd(), 20, 20, 50, 30, FALSE);
    ShowWindow(parent_->hwnd(), SW_SHOWNA);
    qt::PumpUntilIdle();
    for (auto* recorder : {parent_.get(), child_.get()}) {
      HWND hwnd = recorder->hwnd();
      recorder->SetHandler([this, hwnd](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        order_.push_back(hwnd);
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
      });
    }
  }
  std::unique_ptr<qt::MessageRecorder> parent_;
  // Declared after the parent so that it is destroyed first, while its parent window still exists.
  std::unique_ptr<qt::MessageRecorder> child_;
  std::vector<HWND> order_;
};

TEST_F(ChildPaintTest, AParentThatPaintsOverItsChildrenPaintsFirstAndTheCoveredChildAgain) {
  Build(0);
  // Although invalidated first, the child is expected second and only once: had it painted first,
  // the parent would have painted over it.
  InvalidateRect(child_->hwnd(), nullptr, FALSE);  // the child waits first
  InvalidateRect(parent_->hwnd(), nullptr, TRUE);
  qt::PumpUntilIdle();
  EXPECT_EQ(order_, (std::vector<HWND>{parent_->hwnd(), child_->hwnd()}));

  order_.clear();
  // The child covers x from 20 to 70, so an area starting at 100 does not touch it.
  const RECT beside{100, 0, 200, 100};
  InvalidateRect(parent_->hwnd(), &beside, TRUE);
  qt::PumpUntilIdle();
  EXPECT_EQ(order_, (std::vector<HWND>{parent_->hwnd()})) << "the child is not under the area";
}

TEST_F(ChildPaintTest, AClipChildrenParentLeavesItsChildrenAlone) {
  // With WS_CLIPCHILDREN the parent does not draw over the child, so invalidating the whole parent
  // gives the child nothing to repaint.
  Build(WS_CLIPCHILDREN);
  InvalidateRect(parent_->hwnd(), nullptr, TRUE);
  qt::PumpUntilIdle();
  EXPECT_EQ(order_, (std::vector<HWND>{parent_->hwnd()}));
}

}  // namespace
