/*
 * Drives standalone scroll bar controls through window messages, the SB_CTL calls and injected
 * mouse input, then checks the position they hold and the messages their parent gets. The parent
 * window records what it receives, and the tests read the request code from the low word of wParam
 * and the sender from lParam. The mouse tests first set a range, page and position, because those
 * decide where the thumb lies and so what a click means.
 */
#include "BasicFixture.h"

namespace {

class ScrollBarControlTest : public BasicFixture {
 protected:
  // The request codes of the WM_HSCROLL messages from `bar`.
  std::vector<int> Requests(HWND bar) const {
    std::vector<int> codes;
    for (const auto& m : parent_.MessagesOf(WM_HSCROLL)) {
      // A control puts its own handle in lParam, so this drops messages sent by another bar.
      if (reinterpret_cast<HWND>(m.lParam) == bar) codes.push_back(LOWORD(m.wParam));
    }
    return codes;
  }
};

TEST_F(ScrollBarControlTest, MessagesAndScrollCallsShareOneClampedState) {
  HWND bar = Make(WC_SCROLLBARW, SBS_HORZ, 1, RECT{10, 10, 210, 27});
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 50, 10, 100, 0};
  // The page shortens the reachable range: the highest position is max - page + 1 = 50 - 10 + 1 =
  // 41, so the requested 100 is cut to 41.
  EXPECT_EQ(SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info)), 41);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 41);
  EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 5, TRUE), 41);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 5);
  // The answer is the position before the call, 5. That lies below the new range of 10 to 20, so
  // the position moves up to 10, as read back below.
  EXPECT_EQ(SendMessageW(bar, SBM_SETRANGE, 10, 20), 5);
  int min = 0, max = 0;
  SendMessageW(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&min), reinterpret_cast<LPARAM>(&max));
  EXPECT_EQ(min, 10);
  EXPECT_EQ(max, 20);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
  // The control itself never gains window scroll bars.
  EXPECT_EQ(GetWindowLongW(bar, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
}

TEST_F(ScrollBarControlTest, ClicksReportToTheParentWithTheControlHandle) {
  HWND bar = Make(WC_SCROLLBARW, SBS_HORZ, 2, RECT{10, 10, 210, 27});
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 10, 50, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  struct Case {
    int x;
    int request;
  };
  // The bar runs from x = 10 to 210. 12 and 207 fall on the arrows at its ends, while 30 and 190
  // fall on the track on either side of the thumb, which position 50 puts near the middle.
  const Case cases[] = {{12, SB_LINELEFT}, {207, SB_LINERIGHT}, {30, SB_PAGELEFT}, {190, SB_PAGERIGHT}};
  for (const Case& c : cases) {
    parent_.Clear();
    Click(Screen(c.x, 18));
    EXPECT_EQ(Requests(bar), (std::vector<int>{c.request, SB_ENDSCROLL})) << c.x;
    EXPECT_EQ(parent_.Count(WM_VSCROLL), 0u);
    Park();
  }
}

TEST_F(ScrollBarControlTest, AVerticalBarDragsItsThumbAndReportsVertically) {
  HWND bar = Make(WC_SCROLLBARW, SBS_VERT, 3, RECT{10, 10, 27, 210});
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  SCROLLBARINFO bi{};
  bi.cbSize = sizeof(bi);
  ASSERT_TRUE(SendMessageW(bar, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(&bi)));
  const int grabY = bi.rcScrollBar.top + (bi.xyThumbTop + bi.xyThumbBottom) / 2;
  qw::InjectMouse(qw::MouseKind::LeftDown, bi.rcScrollBar.left + 8, grabY);
  // The bottom of a RECT is exclusive, so the last row that belongs to the bar is bottom - 1.
  const int lastY = bi.rcScrollBar.bottom - 1;
  qw::InjectMouse(qw::MouseKind::Move, bi.rcScrollBar.left + 8, lastY);
  qw::InjectMouse(qw::MouseKind::LeftUp, bi.rcScrollBar.left + 8, lastY);
  qt::PumpUntilIdle();
  std::vector<int> codes;
  for (const auto& m : parent_.MessagesOf(WM_VSCROLL)) {
    EXPECT_EQ(reinterpret_cast<HWND>(m.lParam), bar);
    codes.push_back(LOWORD(m.wParam));
  }
  EXPECT_EQ(codes, (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  // Dragged past the end, the thumb stops at the last position.
  EXPECT_EQ(HIWORD(parent_.MessagesOf(WM_VSCROLL)[1].wParam), 91);
}

}  // namespace
