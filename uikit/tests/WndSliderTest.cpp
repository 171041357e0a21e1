/*
 * Drives a slider through mouse messages and a clock that the test advances by hand, then checks
 * its position, its thumb rectangle, its pixels and the notices its parent receives. A test calls
 * Make first, because the window is created there with its range, margins and message numbers, and
 * only then presses, waits, moves or releases. The parent's counts add up until a test clears its
 * record. A press becomes a drag after 300 ms of clock time, so a click is a press and release
 * without advancing the clock.
 */
#include <gtest/gtest.h>

#include "ColouredParent.h"
#include "UiKitFixture.h"
#include "WndSlider.h"
#include "qt/InputDriver.h"
#include "qt/Pump.h"
#include "qt/Screenshot.h"

namespace {

constexpr UINT kReleased = WM_USER + 301;
constexpr UINT kMoving = WM_USER + 302;

class WndSliderTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(parent_.CreateAt(CRect(100, 100, 500, 200), &main_));
  }
  void TearDown() override {
    // The child goes first, because destroying the parent window would take the slider's window
    // with it.
    slider_.DestroyWindow();
    parent_.DestroyWindow();
    UiKitFixture::TearDown();
  }
  // A 200-pixel channel from x 10: with maximum 100 one unit is two pixels.
  void Make(int maximum, int position, int width = 220) {
    // These fields are set before Create, so the window has its range and margins from its first
    // message on.
    slider_.m_nMarginLeft = 10;
    slider_.m_nMarginRight = 10;
    slider_.m_nMax = maximum;
    slider_.m_nPos = position;
    slider_.m_uMsgRelease = kReleased;
    slider_.m_uMsgMoving = kMoving;
    ASSERT_TRUE(slider_.Create(CRect(0, 0, width, 40), &parent_, 9));
    qt::PumpUntilIdle();
  }
  void Press(CPoint at) {
    slider_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    qt::PumpUntilIdle();
  }
  void Hold() {
    clock_.Advance(300);
    qt::PumpUntilIdle();
  }
  void MoveTo(int x) {
    slider_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 8));
    qt::PumpUntilIdle();
  }
  void Release(CPoint at) {
    slider_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    qt::PumpUntilIdle();
  }

  ColouredParent parent_{RGB(0, 0, 0)};
  CWndSlider slider_;
};

TEST_F(WndSliderTest, AClickInTheChannelRoundsHalfUpAndAClickBesideItSendsNothing) {
  const struct {
    int x, y;
    int position;
    size_t released;
  } cases[] = {
      {15, 7, 3, 1},    // 2.5 units from the margin
      {14, 7, 2, 1},    // 2.0 units
      {209, 8, 100, 1}, // 99.5 units
      {15, 30, 40, 0},  // below the channel bar
      {2, 7, 40, 0},    // left of it
  };
  Make(100, 40);
  for (const auto& c : cases) {
    // Starting from 40 lets the two clicks outside the channel prove that nothing moved, as
    // neither could give 40 by itself.
    slider_.SetPos(40);
    parent_.received.clear();
    Press(CPoint(c.x, c.y));
    Release(CPoint(c.x, c.y));
    EXPECT_EQ(slider_.GetPos(), c.position) << c.x << "," << c.y;
    EXPECT_EQ(parent_.Count(kReleased, 0), c.released) << c.x << "," << c.y;
    EXPECT_EQ(parent_.Count(kMoving, 0), 0U);
  }
}

TEST_F(WndSliderTest, PositionFromXRoundsOnTheFirstDecimal) {
  Make(100, 0);
  // With 4 pixels a unit, 2.4 units are not reachable; 2.25 and 2.75 are.
  slider_.m_nMarginLeft = 0;
  slider_.m_dScale = 4;
  // Dividing x by 4 gives 2.25, 2.5 and 2.75 for 9, 10 and 11, so the last two round up to 3. The
  // results -0.75 and 250 are held to the ends of the range, 0 and 100.
  const struct {
    int x, position;
  } cases[] = {{9, 2}, {10, 3}, {11, 3}, {-3, 0}, {1000, 100}};
  for (const auto& c : cases) {
    slider_.SetPosFromX(c.x);
    EXPECT_EQ(slider_.GetPos(), c.position) << c.x;
  }
  // A zero scale cannot turn pixels into units, so the position must stay at 7.
  slider_.m_dScale = 0;
  slider_.SetPos(7);
  slider_.SetPosFromX(50);
  EXPECT_EQ(slider_.GetPos(), 7) << "no scale, no change";
}

TEST_F(WndSliderTest, AHeldThumbDragsToBothEndsWithMovingNoticesAndOneRelease) {
  Make(255, 127);
  const CPoint thumb = slider_.GetThumbRect().CenterPoint();
  Press(thumb);
  EXPECT_FALSE(slider_.IsDragging()) << "not before the press delay";
  // Stopping at 299 and then adding 1 pins the delay to exactly 300 ms.
  clock_.Advance(299);
  qt::PumpUntilIdle();
  EXPECT_FALSE(slider_.IsDragging());
  clock_.Advance(1);
  qt::PumpUntilIdle();
  EXPECT_TRUE(slider_.IsDragging());
  EXPECT_EQ(::GetCapture(), slider_.m_hWnd);
  // The start of the drag sends a notice of its own; with the two moves below that makes three.
  EXPECT_EQ(parent_.Count(kMoving, 0), 1U);

  MoveTo(400);
  EXPECT_EQ(slider_.GetPos(), 255);
  EXPECT_EQ(slider_.GetThumbRect().right, slider_.GetChannelRect().right) << "the thumb ends at the channel's end";
  MoveTo(-50);
  EXPECT_EQ(slider_.GetPos(), 0);
  // Integer division makes 7 / 2 equal 3, so the left edge is expected at 7.
  EXPECT_EQ(slider_.GetThumbRect().left, 10 - 7 / 2) << "centred on the margin";
  EXPECT_EQ(parent_.Count(kMoving, 0), 3U);
  EXPECT_EQ(parent_.Count(kReleased, 0), 0U);

  Release(CPoint(-50, 100));
  EXPECT_FALSE(slider_.IsDragging());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(slider_.GetPos(), 0) << "letting go elsewhere keeps the dragged position";
  EXPECT_EQ(parent_.Count(kReleased, 0), 1U);
}

TEST_F(WndSliderTest, AQuickReleaseStopsThePressTimer) {
  Make(100, 50);
  const CPoint thumb = slider_.GetThumbRect().CenterPoint();
  Press(thumb);
  Release(thumb);
  // The full delay passes after the release, so a timer left running would start a drag here.
  Hold();
  EXPECT_FALSE(slider_.IsDragging());
  EXPECT_EQ(parent_.Count(kMoving, 0), 0U);
}

TEST_F(WndSliderTest, ThumbKeepsInsideTheWindowAndTheChannel) {
  slider_.m_nThumbWidth = 20;
  Make(100, 0);
  EXPECT_EQ(slider_.GetThumbRect(), CRect(0, 2, 20, 14)) << "not left of the client";
  slider_.SetPos(100);
  qt::PumpUntilIdle();
  // Centred on x 210 the thumb would span 200 to 220; it is held to the channel's end at 210
  // instead.
  EXPECT_EQ(slider_.GetThumbRect(), CRect(190, 2, 210, 14));
}

TEST_F(WndSliderTest, TimeTextShowsHoursMinutesSecondsUnderTheThumb) {
  // 3723000 ms is 3600000 + 120000 + 3000. Fractions of a second are dropped, so 999 ms still
  // shows zero.
  EXPECT_EQ(CWndSlider::FormatTime(3723000), CString(L"01:02:03"));
  EXPECT_EQ(CWndSlider::FormatTime(999), CString(L"00:00:00"));
  EXPECT_EQ(CWndSlider::FormatTime(86399999), CString(L"23:59:59"));

  slider_.m_bTimeText = TRUE;
  Make(4000000, 3723000);
  const CRect thumb = slider_.GetThumbRect();
  bool white = false;
  for (int x = 0; x < 220 && !white; ++x) {
    // One white pixel below the thumb is enough, which keeps the test independent of the font's
    // exact shapes.
    for (int y = thumb.bottom + 4; y < 40 && !white; ++y) white = qt::PixelAt(slider_.m_hWnd, x, y) == RGB(255, 255, 255);
  }
  EXPECT_TRUE(white) << "the time is written in white below the thumb";
  EXPECT_EQ(qt::PixelAt(slider_.m_hWnd, 0, 0), RGB(44, 44, 44)) << "background colour";
}

}  // namespace
