#include <gtest/gtest.h>

#include <algorithm>

#include "TreeFixture.h"
#include "XGroupBox.h"

namespace {

class GroupBoxTest : public TreeFixture {};

TEST_F(GroupBoxTest, TheFrameHangsFromTheMiddleOfTheCaptionAndIsDrawnOnceAPaint) {
  CXGroupBox box;
  const HWND control = ::CreateWindowExW(WS_EX_STATICEDGE, L"Static", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10,
                                         200, 120, parent_.m_hWnd, reinterpret_cast<HMENU>(1100), nullptr, nullptr);
  ASSERT_TRUE(box.SubclassWindow(control));
  EXPECT_FALSE(box.GetStyle() & WS_BORDER);
  EXPECT_FALSE(box.GetExStyle() & WS_EX_STATICEDGE);
  box.SetCaption(L"Alarm types");
  const CRect first = box.GetLastFrame();
  EXPECT_GT(first.top, 0);
  EXPECT_EQ(first.bottom, 120);
  EXPECT_EQ(first.right, 200);
  box.SetCaption(L"");
  EXPECT_EQ(box.GetLastFrame().top, 0) << "no caption, no gap above the frame";
  box.SetCaptionColor(RGB(200, 0, 0), FALSE);
  EXPECT_EQ(box.GetCaptionColor(), RGB(200, 0, 0));
  box.DestroyWindow();
}

// The skins give captions the white of their dark header strips; on the light
// band of a device information box the caption must still be read.
TEST_F(GroupBoxTest, ACaptionTooNearItsBandInBrightnessIsDrawnReadable) {
  struct Case {
    COLORREF caption, band;
    bool darkText;
  } const cases[] = {
      {RGB(255, 255, 255), RGB(222, 227, 233), true},
      {RGB(255, 255, 255), RGB(58, 68, 82), false},
      {RGB(0, 0, 0), RGB(30, 30, 30), false},
  };
  for (const Case& c : cases) {
    CXGroupBox box;
    const HWND control = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 120, parent_.m_hWnd,
                                           reinterpret_cast<HMENU>(1100), nullptr, nullptr);
    ASSERT_TRUE(box.SubclassWindow(control));
    box.SetBackgroundColor(c.band);
    box.SetCaptionColor(c.caption, FALSE);
    box.SetCaption(L"MMMM Device WWWW");
    CClientDC dc(&box);
    int darkest = 255, brightest = 0;
    for (int x = 10; x < 90; ++x) {
      for (int y = 0; y < 14; ++y) {
        const COLORREF pixel = dc.GetPixel(x, y);
        const int brightness = (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) / 3;
        darkest = std::min(darkest, brightness);
        brightest = std::max(brightest, brightness);
      }
    }
    if (c.darkText) {
      EXPECT_LT(darkest, 100) << std::hex << c.caption << " on " << c.band;
    } else {
      EXPECT_GT(brightest, 160) << std::hex << c.caption << " on " << c.band;
    }
    box.DestroyWindow();
  }
}

}  // namespace
