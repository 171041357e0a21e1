/*
 * Checks the standard scroll bars of a window: their data, when they show, the requests that mouse
 * input sends, and how they are drawn. The fixture holds a borderless popup and, inside it, a
 * child with a vertical bar. SetRange fills in the bar's data, BarInfo gives the geometry used to
 * aim clicks and pick pixels, and Requests lists the codes the child received. Input is injected
 * first and takes effect when the queue is pumped; the repeat test also advances the fixture's
 * clock by hand.
 */
#include <optional>
#include <vector>

#include "WindowFixture.h"
#include "qt/MessageRecorder.h"

namespace {

// Posted by the arrow-repeat test to its own window, to move the clock on from inside the message
// loop.
constexpr UINT kAdvanceClock = WM_APP + 1;

class ScrollBarTest : public WindowFixture {
 protected:
  // The popup has no frame, so its client area starts at its window origin. The child therefore
  // covers 110..310 by 110..260 on the screen.
  ScrollBarTest() : top_(nullptr, WS_POPUP | WS_VISIBLE), child_(top_.hwnd(), WS_VISIBLE | WS_VSCROLL, 7) {
    SetWindowPos(top_.hwnd(), nullptr, 100, 100, 400, 300, SWP_NOZORDER);
    SetWindowPos(child_.hwnd(), nullptr, 10, 10, 200, 150, SWP_NOZORDER);
  }

  // SIF_ALL replaces range, page and position in one call, so nothing is left over from an earlier
  // SetRange. The last field, the track position, is ignored when setting.
  void SetRange(int min, int max, UINT page, int pos) {
    const SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, min, max, page, pos, 0};
    SetScrollInfo(child_.hwnd(), SB_VERT, &info, TRUE);
  }

  // rcScrollBar is in screen coordinates, but xyThumbTop and xyThumbBottom count from the top of
  // the bar, so callers add rcScrollBar.top to them. The check is an EXPECT because ASSERT macros
  // cannot be used in a function that returns a value.
  SCROLLBARINFO BarInfo() {
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetScrollBarInfo(child_.hwnd(), OBJID_VSCROLL, &info));
    return info;
  }

  // The request codes of the WM_VSCROLL messages the child received.
  std::vector<int> Requests() const {
    std::vector<int> codes;
    // The low word holds the request; for thumb requests the high word carries the position.
    for (const auto& m : child_.MessagesOf(WM_VSCROLL)) codes.push_back(LOWORD(m.wParam));
    return codes;
  }

  // The order counts: child_ is built with top_'s handle, and members are destroyed in reverse, so
  // the child goes before its parent.
  qt::MessageRecorder top_;
  qt::MessageRecorder child_;
};

TEST_F(ScrollBarTest, SetScrollInfoClampsPageAndPosition) {
  struct Case {
    int min, max;
    UINT page;
    int pos;
    int wantMax;
    UINT wantPage;
    int wantPos;
  };
  // The highest position is max - (page - 1), or max itself without a page: 100 - 9 = 91, and -1 -
  // 24 = -25. A range holds max - min + 1 values, so 10..20 caps the page at 11 and leaves 10 as
  // the only position.
  const Case cases[] = {
      {0, 100, 10, 95, 100, 10, 91},     // the last page ends at max
      {0, 100, 0, 150, 100, 0, 100},     // no page: max itself is reachable
      {0, 100, 10, -5, 100, 10, 0},      // below the range
      {10, 20, 50, 15, 20, 11, 10},      // the page never exceeds the range
      {50, 10, 0, 0, 50, 0, 50},         // a reversed range collapses to its minimum
      {-100, -1, 25, -10, -1, 25, -25},  // negative ranges
  };
  for (const Case& c : cases) {
    const SCROLLINFO in{sizeof(SCROLLINFO), SIF_ALL, c.min, c.max, c.page, c.pos, 0};
    // The return value is the position after clamping, not the one passed in.
    EXPECT_EQ(SetScrollInfo(child_.hwnd(), SB_VERT, &in, FALSE), c.wantPos) << c.min << ".." << c.max;
    SCROLLINFO out{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(child_.hwnd(), SB_VERT, &out));
    EXPECT_EQ(out.nMax, c.wantMax);
    EXPECT_EQ(out.nPage, c.wantPage);
    EXPECT_EQ(out.nPos, c.wantPos);
    // With no drag in progress the track position simply equals the position.
    EXPECT_EQ(out.nTrackPos, c.wantPos);
    EXPECT_EQ(GetScrollPos(child_.hwnd(), SB_VERT), c.wantPos);
  }
}

TEST_F(ScrollBarTest, PositionAndRangeCallsWorkOnTheSameData) {
  SetRange(0, 100, 20, 30);
  // Returns the old position, 30. The new one is clamped to 100 - 19 = 81.
  EXPECT_EQ(SetScrollPos(child_.hwnd(), SB_VERT, 200, TRUE), 30);
  EXPECT_EQ(GetScrollPos(child_.hwnd(), SB_VERT), 81);
  // The page of 20 survives the change of range, so the position drops from 81 to 50 - 19 = 31.
  EXPECT_TRUE(SetScrollRange(child_.hwnd(), SB_VERT, 0, 50, TRUE));
  int min = -1, max = -1;
  EXPECT_TRUE(GetScrollRange(child_.hwnd(), SB_VERT, &min, &max));
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 50);
  EXPECT_EQ(GetScrollPos(child_.hwnd(), SB_VERT), 31);
  // The span of 4,000,000,000 does not fit in a signed 32-bit value, so the call is refused and
  // the range stays 0..50.
  EXPECT_FALSE(SetScrollRange(child_.hwnd(), SB_VERT, -2000000000, 2000000000, TRUE));
  EXPECT_EQ(GetScrollRange(child_.hwnd(), SB_VERT, &min, &max), TRUE);
  EXPECT_EQ(max, 50);
}

TEST_F(ScrollBarTest, BadCallsFailWithoutTouchingTheData) {
  SetRange(0, 100, 10, 40);
  // Position 5 differs from the stored 40, so a rejected call that still wrote its data would show
  // in the check below. That check is needed because a returned 0 could also be a valid position.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 5, 0};
  EXPECT_EQ(SetScrollInfo(child_.hwnd(), 9, &info, FALSE), 0);
  EXPECT_EQ(SetScrollInfo(child_.hwnd(), SB_VERT, nullptr, FALSE), 0);
  SCROLLINFO wrongSize = info;
  wrongSize.cbSize = 3;
  EXPECT_EQ(SetScrollInfo(child_.hwnd(), SB_VERT, &wrongSize, FALSE), 0);
  EXPECT_EQ(GetScrollPos(child_.hwnd(), SB_VERT), 40);
  // Created and destroyed at once to get a handle that was valid but no longer names a window.
  HWND dead = CreateWindowExW(0, qt::MessageRecorder::ClassName(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  DestroyWindow(dead);
  EXPECT_EQ(SetScrollInfo(dead, SB_VERT, &info, FALSE), 0);
  EXPECT_FALSE(GetScrollInfo(dead, SB_VERT, &info));
  // A window that never had a horizontal bar has nothing to report.
  SCROLLINFO out{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(child_.hwnd(), SB_HORZ, &out));
}

TEST_F(ScrollBarTest, TheRangeShowsAndHidesTheBarAndTheClientAreaFollows) {
  qt::MessageRecorder plain(top_.hwnd(), WS_VISIBLE, 8);
  SetWindowPos(plain.hwnd(), nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  const auto clientWidth = [&] {
    RECT r{};
    GetClientRect(plain.hwnd(), &r);
    return r.right;
  };
  const auto hasBar = [&] { return (GetWindowLongW(plain.hwnd(), GWL_STYLE) & WS_VSCROLL) != 0; };
  EXPECT_EQ(clientWidth(), 200);

  struct Step {
    int max;
    UINT page;
    UINT extraMask;
    bool wantBar;
    bool wantEnabled;
  };
  // 0..100 holds 101 values, so a page of 101 leaves nothing to scroll and the bar goes away. With
  // SIF_DISABLENOSCROLL it stays but is disabled, until a page of 50 makes scrolling possible
  // again. Each step acts on the bar the previous one left.
  const Step steps[] = {
      {100, 10, 0, true, true},
      {100, 101, 0, false, false},
      {100, 101, SIF_DISABLENOSCROLL, true, false},
      {100, 50, SIF_DISABLENOSCROLL, true, true},
      {0, 0, 0, false, false},
  };
  for (const Step& s : steps) {
    const SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | s.extraMask, 0, s.max, s.page, 0, 0};
    SetScrollInfo(plain.hwnd(), SB_VERT, &info, TRUE);
    EXPECT_EQ(hasBar(), s.wantBar) << s.max << " " << s.page;
    EXPECT_EQ(clientWidth(), s.wantBar ? 200 - GetSystemMetrics(SM_CXVSCROLL) : 200);
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof(bar);
    // Must succeed even while the bar is hidden; only its state is left unchecked then. rgstate[0]
    // describes the bar as a whole.
    ASSERT_TRUE(GetScrollBarInfo(plain.hwnd(), OBJID_VSCROLL, &bar));
    if (s.wantBar) {
      EXPECT_EQ((bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0, s.wantEnabled);
    }
  }
  // Shows both bars directly, although the last step's data hid the vertical one. The horizontal
  // bar takes its height from the bottom of the client area.
  EXPECT_TRUE(ShowScrollBar(plain.hwnd(), SB_BOTH, TRUE));
  EXPECT_EQ(GetWindowLongW(plain.hwnd(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL | WS_HSCROLL);
  RECT client{};
  GetClientRect(plain.hwnd(), &client);
  EXPECT_EQ(client.bottom, 150 - GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(ScrollBarTest, DataSetAgainWhileTheBarAppearsIsKept) {
  qt::MessageRecorder plain(top_.hwnd(), WS_VISIBLE, 9);
  // Like most scrolled windows, this one sets its page from WM_SIZE.
  plain.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_SIZE) return std::nullopt;
    const SCROLLINFO page{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 77, 0, 0};
    SetScrollInfo(hwnd, SB_VERT, &page, TRUE);
    return 0;
  });
  const SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 1000, 10, 0, 0};
  // Showing the bar narrows the client area, which sends WM_SIZE while this call is still running.
  // The handler then sets the page to 77, and the outer call must not put its own 10 back
  // afterwards.
  SetScrollInfo(plain.hwnd(), SB_VERT, &info, TRUE);
  EXPECT_TRUE(GetWindowLongW(plain.hwnd(), GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO out{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(plain.hwnd(), SB_VERT, &out));
  EXPECT_EQ(out.nPage, 77u);
}

TEST_F(ScrollBarTest, ClicksOnArrowsAndTrackSendTheirRequestThenEndScroll) {
  SetRange(0, 100, 10, 50);
  // Read once for all cases: the child never answers a request by moving its position, so the
  // thumb stays where it is. Position 50 leaves track both above and below it.
  const SCROLLBARINFO bar = BarInfo();
  const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
  const int top = bar.rcScrollBar.top;
  struct Case {
    int y;
    int request;
  };
  // Two pixels in from each end hits an arrow; two pixels beyond the thumb hits the track, which
  // asks for a page.
  const Case cases[] = {
      {top + 2, SB_LINEUP},
      {bar.rcScrollBar.bottom - 2, SB_LINEDOWN},
      {top + bar.xyThumbTop - 2, SB_PAGEUP},
      {top + bar.xyThumbBottom + 2, SB_PAGEDOWN},
  };
  for (const Case& c : cases) {
    child_.Clear();
    Click(x, c.y);
    qt::PumpUntilIdle();
    EXPECT_EQ(Requests(), (std::vector<int>{c.request, SB_ENDSCROLL})) << c.y;
    // A window's own bar sends no control handle; only a scroll bar control would put one in
    // lParam.
    for (const auto& m : child_.MessagesOf(WM_VSCROLL)) EXPECT_EQ(m.lParam, 0);
    Park();
  }
}

TEST_F(ScrollBarTest, ADisabledBarOrArrowIgnoresClicks) {
  SetRange(0, 100, 10, 50);
  const SCROLLBARINFO bar = BarInfo();
  const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
  EXPECT_TRUE(EnableScrollBar(child_.hwnd(), SB_VERT, ESB_DISABLE_DOWN));
  // The second identical call changes nothing, and so returns FALSE.
  EXPECT_FALSE(EnableScrollBar(child_.hwnd(), SB_VERT, ESB_DISABLE_DOWN));
  child_.Clear();
  Click(x, bar.rcScrollBar.bottom - 2);
  qt::PumpUntilIdle();
  EXPECT_TRUE(Requests().empty());
  Park();
  // Only the lower arrow is disabled, so the upper one must still answer.
  Click(x, bar.rcScrollBar.top + 2);
  qt::PumpUntilIdle();
  EXPECT_EQ(Requests(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
  Park();
  EXPECT_TRUE(EnableScrollBar(child_.hwnd(), SB_VERT, ESB_DISABLE_BOTH));
  child_.Clear();
  // The same point worked a moment ago, so silence now comes from disabling both arrows.
  Click(x, bar.rcScrollBar.top + 2);
  qt::PumpUntilIdle();
  EXPECT_TRUE(Requests().empty());
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsItsRequestOnTheTimer) {
  SetRange(0, 100, 10, 50);
  const SCROLLBARINFO bar = BarInfo();
  const POINT arrow{(bar.rcScrollBar.left + bar.rcScrollBar.right) / 2, bar.rcScrollBar.bottom - 2};
  // The button stays down while the clock runs; the third request lets go.
  child_.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kAdvanceClock) clock_.Advance(250);
    if (message != WM_VSCROLL || LOWORD(wParam) != SB_LINEDOWN) return std::nullopt;
    const size_t sent = child_.Count(WM_VSCROLL);
    if (sent == 1) PostMessageW(hwnd, kAdvanceClock, 0, 0);
    if (sent == 2) clock_.Advance(60);
    if (sent == 3) qw::InjectMouse(qw::MouseKind::LeftUp, arrow.x, arrow.y);
    return 0;
  });
  child_.Clear();
  qw::InjectMouse(qw::MouseKind::LeftDown, arrow.x, arrow.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(Requests(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenSetsThePositionAndEnds) {
  SetRange(0, 100, 10, 0);
  const SCROLLBARINFO bar = BarInfo();
  const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
  // Middle of the thumb, turned from an offset within the bar into a screen position.
  const int grab = bar.rcScrollBar.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2;
  std::vector<int> trackPositions;
  // During the drag nTrackPos follows the mouse while nPos stays 0, since this window never sets a
  // position. The high word has just 16 bits; it can match nTrackPos here because the range ends
  // at 100.
  child_.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBTRACK) {
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd, SB_VERT, &info);
      trackPositions.push_back(info.nTrackPos);
      EXPECT_EQ(info.nPos, 0);
      EXPECT_EQ(static_cast<int>(HIWORD(wParam)), info.nTrackPos);
    }
    return std::nullopt;
  });
  child_.Clear();
  qw::InjectMouse(qw::MouseKind::LeftDown, x, grab);
  qw::InjectMouse(qw::MouseKind::Move, x, grab + 20);
  qw::InjectMouse(qw::MouseKind::Move, x, grab + 40);
  qw::InjectMouse(qw::MouseKind::LeftUp, x, grab + 40);
  qt::PumpUntilIdle();

  const std::vector<int> requests = Requests();
  ASSERT_EQ(requests.size(), 4u);
  // Two moves give two track requests. The release then sends the final position, followed by the
  // end of scrolling.
  EXPECT_EQ(requests, (std::vector<int>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  ASSERT_EQ(trackPositions.size(), 2u);
  EXPECT_GT(trackPositions[0], 0);
  EXPECT_GT(trackPositions[1], trackPositions[0]);
  // Message 2 is SB_THUMBPOSITION; the release happens where the last move ended, so it carries
  // the same position.
  EXPECT_EQ(static_cast<int>(HIWORD(child_.MessagesOf(WM_VSCROLL)[2].wParam)), trackPositions[1]);
  // The window decides the position; until it does, the bar keeps the old one.
  SCROLLINFO after{sizeof(SCROLLINFO), SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(child_.hwnd(), SB_VERT, &after);
  EXPECT_EQ(after.nPos, 0);
  // Once the drag is over, the track position falls back to the unchanged position.
  EXPECT_EQ(after.nTrackPos, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBarTest, TheThumbSizeFollowsThePage) {
  SetRange(0, 99, 50, 0);
  const SCROLLBARINFO half = BarInfo();
  // The track is the bar without its two arrow buttons. A page of 50 out of 100 values makes the
  // thumb half as long: with buttons 16 high, for example, a bar of 150 would have a track of 118
  // and a thumb of 59.
  const int track = half.rcScrollBar.bottom - half.rcScrollBar.top - 2 * half.dxyLineButton;
  EXPECT_EQ(half.xyThumbBottom - half.xyThumbTop, track / 2);
  EXPECT_EQ(half.xyThumbTop, half.dxyLineButton);
  // 50 is the highest position, 99 - 49, so the thumb's lower edge must meet the end of the track.
  SetRange(0, 99, 50, 50);
  const SCROLLBARINFO end = BarInfo();
  EXPECT_EQ(end.xyThumbBottom, end.dxyLineButton + track);
}

TEST_F(ScrollBarTest, NonClientPaintingDrawsTheTrackAndARaisedThumb) {
  SetRange(0, 99, 50, 0);
  RedrawWindow(child_.hwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  const SCROLLBARINFO bar = BarInfo();
  POINT thumb{(bar.rcScrollBar.left + bar.rcScrollBar.right) / 2,
              bar.rcScrollBar.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2};
  // At position 0 the thumb fills the upper half of the track, so ten pixels below it is bare
  // track.
  POINT track{thumb.x, bar.rcScrollBar.top + bar.xyThumbBottom + 10};
  // The bar lies outside child_'s client area, so its pixels are read through the parent's DC and
  // the points must be in the parent's client coordinates.
  ScreenToClient(top_.hwnd(), &thumb);
  ScreenToClient(top_.hwnd(), &track);
  HDC dc = GetDC(top_.hwnd());
  EXPECT_EQ(GetPixel(dc, thumb.x, thumb.y), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(GetPixel(dc, track.x, track.y), GetSysColor(COLOR_SCROLLBAR));
  ReleaseDC(top_.hwnd(), dc);
}

// A hidden window's bar is not drawn as its data changes; showing the window
// draws it as the data stands then: the old thumb's lower edge is track, the
// new thumb's is drawn.
TEST_F(ScrollBarTest, ABarChangedWhileHiddenIsDrawnAsItStandsWhenShown) {
  SetRange(0, 99, 50, 0);
  qt::PumpUntilIdle();
  const SCROLLBARINFO before = BarInfo();
  ShowWindow(child_.hwnd(), SW_HIDE);
  qt::PumpUntilIdle();
  // Moves the thumb from the top of the track to its end while nothing can be drawn.
  SetRange(0, 99, 50, 50);
  ShowWindow(child_.hwnd(), SW_SHOW);
  qt::PumpUntilIdle();
  const SCROLLBARINFO after = BarInfo();
  const int x = (after.rcScrollBar.left + after.rcScrollBar.right) / 2;
  // The thumb's bottom is exclusive, so - 1 gives its last row. The old edge was halfway down the
  // track, just above where the new thumb begins.
  POINT oldEdge{x, after.rcScrollBar.top + before.xyThumbBottom - 1};
  POINT newEdge{x, after.rcScrollBar.top + after.xyThumbBottom - 1};
  ScreenToClient(top_.hwnd(), &oldEdge);
  ScreenToClient(top_.hwnd(), &newEdge);
  HDC dc = GetDC(top_.hwnd());
  EXPECT_EQ(GetPixel(dc, oldEdge.x, oldEdge.y), GetSysColor(COLOR_SCROLLBAR));
  EXPECT_EQ(GetPixel(dc, newEdge.x, newEdge.y), GetSysColor(COLOR_3DDKSHADOW));
  ReleaseDC(top_.hwnd(), dc);
}

TEST_F(ScrollBarTest, TopLevelWindowsDrawTheirOwnBars) {
  const SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 50, 0, 0};
  // The popup was created without WS_VSCROLL; a page of 50 in a range of 100 values makes the bar
  // appear.
  SetScrollInfo(top_.hwnd(), SB_VERT, &info, TRUE);
  RedrawWindow(top_.hwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof(bar);
  ASSERT_TRUE(GetScrollBarInfo(top_.hwnd(), OBJID_VSCROLL, &bar));
  RECT window{};
  GetWindowRect(top_.hwnd(), &window);
  // A window DC has its origin at the window's top left corner and includes the frame, so screen
  // positions are reduced by the window's own.
  const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2 - window.left;
  const int trackY = bar.rcScrollBar.top + bar.xyThumbBottom + 10 - window.top;
  HDC dc = GetWindowDC(top_.hwnd());
  EXPECT_EQ(GetPixel(dc, x, trackY), GetSysColor(COLOR_SCROLLBAR));
  ReleaseDC(top_.hwnd(), dc);
}

TEST_F(ScrollBarTest, DefWindowProcGivesControlsTheSystemColours) {
  struct Case {
    UINT message;
    int background;
  };
  const Case cases[] = {
      {WM_CTLCOLOREDIT, COLOR_WINDOW},  {WM_CTLCOLORLISTBOX, COLOR_WINDOW}, {WM_CTLCOLORBTN, COLOR_3DFACE},
      {WM_CTLCOLORSTATIC, COLOR_3DFACE}, {WM_CTLCOLORSCROLLBAR, COLOR_3DFACE}, {WM_CTLCOLORDLG, COLOR_3DFACE},
  };
  for (const Case& c : cases) {
    const HDC dc = GetDC(child_.hwnd());
    // The message both returns a brush and sets the DC's colours, so all three are checked. System
    // colour brushes are shared, which lets the handles be compared directly, and they must not be
    // deleted.
    const LRESULT brush = DefWindowProcW(top_.hwnd(), c.message, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetSysColorBrush(c.background))) << c.message;
    EXPECT_EQ(GetBkColor(dc), GetSysColor(c.background));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    ReleaseDC(child_.hwnd(), dc);
  }
}

}  // namespace
