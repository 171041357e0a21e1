#include <gtest/gtest.h>

#include "ChromeGeometry.h"

TEST(TopTabRow, DirectionPicksTheFirstButton) {
  const CRect client(0, 0, 1000, 68);
  const struct {
    int direction, apartFrame, count, width, x;
  } cases[] = {
      {0, 40, 5, 100, 314},                        // left: the frame gap is ignored
      {2, 40, 5, 100, 1000 - 5 * 106 - 40 + 6},    // right: ends 40 px before the edge
      {2, 0, 5, 100, 1000 - 5 * 106 + 6},          // the last button's gap is not counted
      {1, 40, 5, 100, (1000 - 5 * 106 + 6) / 2},   // centred
      {7, 0, 3, 100, (1000 - 3 * 106 + 6) / 2},    // unknown values centre too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TopTabRowStart(c.direction, c.apartFrame, client, c.count, c.width), c.x) << c.direction;
  }
  const int x = TopTabRowStart(2, 40, client, 5, 100);
  EXPECT_EQ(x + 4 * 106 + 100, 1000 - 40) << "the last button's right edge";
}

TEST(TopBarLogo, PictureFitsTheArea) {
  const CRect area(17, 20, 217, 66);  // 200 x 46
  const struct {
    int width, height;
    bool right;
    CRect logo;
  } cases[] = {
      {100, 20, false, CRect(17, 33, 117, 53)},    // natural size, centred vertically, left
      {100, 20, true, CRect(117, 33, 217, 53)},    // natural size against the right edge
      {92, 92, false, CRect(17, 20, 63, 66)},      // too high: scaled to the height
      {500, 92, false, CRect(17, 25, 217, 61)},    // too high and too wide: fit to the width
      {400, 40, false, CRect(17, 33, 217, 53)},    // only too wide: fit to the width, centred
      {200, 46, true, CRect(17, 20, 217, 66)},     // exactly the area
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitLogoRect(area, c.width, c.height, c.right), c.logo) << c.width << "x" << c.height;
  }
}

TEST(StatusBarText, RunTimeShowsDaysOnlyOnceOneHasPassed) {
  const struct {
    uint64_t ms;
    const wchar_t* text;
  } cases[] = {
      {0, L"Run: 00:00:00"},
      {3723999, L"Run: 01:02:03"},
      {86399999, L"Run: 23:59:59"},
      {86400000, L"Run: 1 00:00:00"},
      {90061000, L"Run: 1 01:01:01"},
      // Past the 49.7 days of a 32-bit millisecond count.
      {50ull * 86400000 + 5000, L"Run: 50 00:00:05"},
      {400ull * 86400000, L"Run: 400 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRunTime(L"Run", c.ms), CString(c.text)) << c.ms;
}

TEST(StatusBarText, RatesHaveTwoDecimalsAndNoDivisionByZero) {
  EXPECT_EQ(FormatRate(L"Online rate", 0, 0, true), CString(L"    Online rate:0.00%"));
  EXPECT_EQ(FormatRate(L"Online rate", 1, 3, true), CString(L"    Online rate:33.33%"));
  EXPECT_EQ(FormatRate(L"Lost", 3, 3, false), CString(L" / Lost:100.00%"));
}
