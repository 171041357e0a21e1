/*
 * Checks the progress bar's position arithmetic through a chain of messages, and the share it
 * fills through single painted pixels.
 */
#include "BasicFixture.h"

namespace {

using ProgressTest = BasicFixture;

TEST_F(ProgressTest, PositionStaysInTheRangeAndStepsWrapAround) {
  HWND bar = Make(PROGRESS_CLASSW, 0, 1, RECT{10, 10, 210, 30});
  struct Step {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
    int posAfter;
  };
  // The rows build on each other, so their order matters. Answers are the previous value: the
  // position, the step (10 at first) or the packed range. Positions are clamped, but a step past
  // the end wraps: 80 plus 40 is 120, which is 20 beyond 100, so the bar lands on 20. A new range
  // pulls the position inside, here from 20 to 30.
  const Step steps[] = {
      {PBM_SETPOS, 50, 0, 0, 50},
      {PBM_DELTAPOS, 30, 0, 50, 80},
      {PBM_SETPOS, 500, 0, 80, 100},
      {PBM_SETPOS, static_cast<WPARAM>(-5), 0, 100, 0},
      {PBM_SETSTEP, 40, 0, 10, 0},
      {PBM_STEPIT, 0, 0, 0, 40},
      {PBM_STEPIT, 0, 0, 40, 80},
      {PBM_STEPIT, 0, 0, 80, 20},
      {PBM_SETRANGE, 0, MAKELPARAM(30, 60), MAKELONG(0, 100), 30},
      {PBM_SETRANGE32, 100, 1000, MAKELONG(30, 60), 100},
      {PBM_DELTAPOS, 2000, 0, 100, 1000},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(SendMessageW(bar, s.message, s.wParam, s.lParam), s.answer) << s.message;
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), s.posAfter) << s.message;
  }
  PBRANGE range{};
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 100);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 1000);
  EXPECT_EQ(range.iLow, 100);
  EXPECT_EQ(range.iHigh, 1000);
}

TEST_F(ProgressTest, ASmoothBarFillsItsShareInTheBarColour) {
  HWND bar = Make(PROGRESS_CLASSW, PBS_SMOOTH, 2, RECT{10, 10, 212, 30});
  EXPECT_EQ(SendMessageW(bar, PBM_SETBARCOLOR, 0, RGB(0, 128, 0)), static_cast<LRESULT>(CLR_DEFAULT));
  SendMessageW(bar, PBM_SETBKCOLOR, 0, RGB(255, 255, 255));
  SendMessageW(bar, PBM_SETPOS, 25, 0);
  UpdateWindow(bar);
  HDC dc = GetDC(bar);
  // A quarter of the 202 pixel width is about 50, so the samples at 49 and 52 lie close on either
  // side of the edge.
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 128, 0));
  EXPECT_EQ(GetPixel(dc, 49, 10), RGB(0, 128, 0));
  EXPECT_EQ(GetPixel(dc, 52, 10), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 150, 10), RGB(255, 255, 255));
  ReleaseDC(bar, dc);
}

}  // namespace
