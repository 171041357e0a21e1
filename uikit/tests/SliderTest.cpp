#include <gtest/gtest.h>

#include "ColouredParent.h"
#include "MySliderControl.h"
#include "ProSliderCtrl.h"
#include "UiKitFixture.h"
#include "qt/InputDriver.h"
#include "qt/Screenshot.h"

namespace {

constexpr COLORREF kParentColour = RGB(0, 128, 0);

TEST(ProSliderProgress, FarEdgeFollowsThePositionUnclampedAndAnEmptyRangeDrawsNothing) {
  const struct {
    int minimum, maximum, position, channel, end;
  } cases[] = {
      {0, 100, 50, 200, 109},  {0, 100, 150, 200, 309}, {0, 100, -50, 200, -91},
      {100, 100, 50, 200, 9},  {5, 0, 3, 200, 9},       {0, 2000000000, 2000000000, 300, 309},
  };
  for (const auto& c : cases) {
    CProSliderCtrl slider;
    slider.SetProgressRange(c.minimum, c.maximum);
    slider.SetProgressPos(c.position);
    EXPECT_EQ(slider.ProgressEnd(c.channel), c.end) << c.minimum << ".." << c.maximum << " at " << c.position;
  }
}

class SliderTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(parent_.CreateAt(CRect(100, 100, 400, 200), &main_));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    UiKitFixture::TearDown();
  }

  ColouredParent parent_{kParentColour};
};

TEST_F(SliderTest, ChannelShowsProgressInItsColoursAndTheBackTakesTheParentsPicture) {
  CProSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS, CRect(10, 10, 250, 40), &parent_, 7));
  slider.SetRange(0, 100);
  slider.SetPos(50);
  slider.SetProgressRange();
  slider.SetProgressPos(80);
  qt::PumpUntilIdle();
  CRect channel;
  slider.GetChannelRect(&channel);
  const int middleY = channel.CenterPoint().y;
  EXPECT_EQ(qt::PixelAt(slider.m_hWnd, 12, middleY), RGB(48, 48, 49)) << "progress part";
  EXPECT_EQ(qt::PixelAt(slider.m_hWnd, channel.right - 3, middleY), RGB(111, 111, 111)) << "channel beyond it";
  EXPECT_EQ(qt::PixelAt(slider.m_hWnd, 1, 1), kParentColour) << "a non-white back colour shows the parent";

  slider.SetBackColor(RGB(255, 255, 255));
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(slider.m_hWnd, 1, 1), RGB(255, 255, 255)) << "white stays white";

  slider.EnableWindow(FALSE);
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(slider.m_hWnd, channel.right - 3, middleY), RGB(186, 183, 186));
  slider.DestroyWindow();
}

TEST_F(SliderTest, ClickAtAnEndJumpsThereWithOneEndScrollAndAMiddleClickPages) {
  CProSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 10, 250, 40), &parent_, 7));
  slider.SetRange(0, 100);
  slider.SetPageSize(10);
  slider.SetPos(50);
  qt::PumpUntilIdle();
  CRect channel;
  slider.GetChannelRect(&channel);
  const int y = channel.CenterPoint().y;

  parent_.received.clear();
  qt::Click(slider.m_hWnd, channel.left + 2, y);
  EXPECT_EQ(slider.GetPos(), 0);
  EXPECT_EQ(parent_.Count(WM_HSCROLL, SB_ENDSCROLL), 1u);

  clock_.Advance(1000);
  parent_.received.clear();
  qt::Click(slider.m_hWnd, channel.right - 1, y);
  EXPECT_EQ(slider.GetPos(), 100);
  EXPECT_EQ(parent_.Count(WM_HSCROLL, SB_ENDSCROLL), 1u);

  clock_.Advance(1000);
  qt::Click(slider.m_hWnd, channel.left + channel.Width() / 4, y);
  EXPECT_EQ(slider.GetPos(), 90) << "the trackbar's own page step";
  slider.DestroyWindow();
}

TEST_F(SliderTest, PositionUnderThePointAndTheTipTextFollowTheMouse) {
  class TimeText : public CProSliderCtrl::ToolTipTextFormat {
   public:
    CString FormatText(int nPos) override {
      ++calls;
      CString text;
      text.Format(L"%d s", nPos / 10);
      return text;
    }
    int calls = 0;
  } format;
  CProSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 10, 250, 40), &parent_, 7));
  slider.SetRange(0, 1000);
  CRect channel;
  slider.GetChannelRect(&channel);
  const CRect narrowed(channel.left + 2, channel.top, channel.right - 2, channel.bottom);
  EXPECT_EQ(slider.PosFromPoint(CPoint(narrowed.left - 1, 0)), 0);
  EXPECT_EQ(slider.PosFromPoint(CPoint(narrowed.right + 1, 0)), 1000);
  EXPECT_EQ(slider.PosFromPoint(CPoint(narrowed.left + narrowed.Width() / 2, 0)),
            1000LL * (narrowed.Width() / 2) / narrowed.Width());

  slider.SetToolTipFormat(&format);
  ASSERT_NE(slider.GetToolTip(), nullptr);
  const int x = narrowed.left + narrowed.Width() / 2;
  qt::MoveTo(slider.m_hWnd, x, channel.CenterPoint().y);
  CString tip;
  slider.GetToolTip()->GetText(tip, &slider);
  EXPECT_EQ(tip, format.FormatText(slider.PosFromPoint(CPoint(x, 0))));
  EXPECT_GT(format.calls, 1);

  slider.SetToolTipFormat(nullptr);
  EXPECT_EQ(slider.GetToolTip(), nullptr);
  const int calls = format.calls;
  qt::MoveTo(slider.m_hWnd, x + 5, channel.CenterPoint().y);
  EXPECT_EQ(format.calls, calls) << "no format, no tip";
  slider.DestroyWindow();
}

TEST_F(SliderTest, PlainSliderShowsTheParentBehindItsChannelAndThumb) {
  CmySliderControl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS, CRect(10, 50, 250, 80), &parent_, 8));
  slider.SetRange(0, 10);
  qt::PumpUntilIdle();
  EXPECT_TRUE(slider.HasBackground());
  EXPECT_EQ(qt::PixelAt(slider.m_hWnd, 1, 1), kParentColour);
  CRect thumb;
  slider.GetThumbRect(&thumb);
  EXPECT_NE(qt::PixelAt(slider.m_hWnd, thumb.CenterPoint().x, thumb.CenterPoint().y), kParentColour)
      << "the trackbar draws its thumb over the background";
  slider.DestroyWindow();
}

// A pane that clips its children paints around them: until the slider paints,
// the screen under it may still show a sibling that was there before.
TEST_F(SliderTest, PlainSliderTakesWhatTheParentPrintsNotWhatTheScreenStillShows) {
  class PrintingParent : public CWnd {
   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_ERASEBKGND) return TRUE;
      if (message == WM_PRINTCLIENT) {
        CRect client;
        GetClientRect(&client);
        CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&client, kParentColour);
        return 0;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } pane;
  ASSERT_TRUE(pane.CreateEx(0, AfxRegisterWndClass(0), L"pane", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                            CRect(0, 0, 300, 100), &parent_, 9));
  qt::PumpUntilIdle();
  {
    CClientDC screen(&pane);
    screen.FillSolidRect(0, 0, 300, 100, RGB(255, 0, 255));
  }
  CmySliderControl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS, CRect(10, 50, 250, 80), &pane, 8));
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(slider.m_hWnd, 1, 1), kParentColour);
  slider.MoveWindow(20, 10, 200, 30);
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(slider.m_hWnd, 1, 1), kParentColour) << "moved, it takes the parent's picture again";
  slider.DestroyWindow();
  pane.DestroyWindow();
}

}  // namespace
