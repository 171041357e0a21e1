#include "ControlFixture.h"
#include "qt/Screenshot.h"

namespace {

class TrackbarTest : public ControlFixture {
 protected:
  HWND CreateTrackbar(DWORD style = 0, int width = 200, int height = 30) {
    HWND trackbar = Create(TRACKBAR_CLASS, style, 10, 10, width, height);
    SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageW(trackbar, TBM_SETPOS, TRUE, 50);
    qt::PumpUntilIdle();
    parent_.Clear();
    return trackbar;
  }

  static LRESULT Pos(HWND trackbar) { return SendMessageW(trackbar, TBM_GETPOS, 0, 0); }

  static RECT RectOf(HWND trackbar, UINT message) {
    RECT rect{};
    SendMessageW(trackbar, message, 0, reinterpret_cast<LPARAM>(&rect));
    return rect;
  }

  // The scroll codes the parent received (with the position word), in order.
  std::vector<std::pair<WORD, WORD>> ScrollCodes(UINT message = WM_HSCROLL) const {
    std::vector<std::pair<WORD, WORD>> codes;
    for (const auto& m : parent_.MessagesOf(message)) codes.emplace_back(LOWORD(m.wParam), HIWORD(m.wParam));
    return codes;
  }

  size_t NotifyCount(UINT code) {
    return static_cast<size_t>(std::count(notifyCodes_.begin(), notifyCodes_.end(), code));
  }

  void RecordNotifications() {
    parent_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_NOTIFY) notifyCodes_.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
      return std::nullopt;
    });
  }

  std::vector<UINT> notifyCodes_;
};

TEST_F(TrackbarTest, PositionsClampToTheRange) {
  HWND trackbar = CreateTrackbar();
  struct Case {
    LONG set;
    LONG expected;
  };
  for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{42, 42}, Case{100, 100}, Case{101, 100}}) {
    SendMessageW(trackbar, TBM_SETPOS, TRUE, c.set);
    EXPECT_EQ(Pos(trackbar), c.expected) << c.set;
  }
  SendMessageW(trackbar, TBM_SETRANGEMAX, TRUE, 60);
  EXPECT_EQ(Pos(trackbar), 60);
  SendMessageW(trackbar, TBM_SETRANGEMIN, TRUE, 70);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETRANGEMIN, 0, 0), 70);
  SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(10, 20));
  EXPECT_EQ(Pos(trackbar), 20);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0), 20);
  EXPECT_TRUE(ScrollCodes().empty());
}

TEST_F(TrackbarTest, AnUpsideDownRangeKeepsTheMinimum) {
  HWND trackbar = CreateTrackbar();
  SendMessageW(trackbar, TBM_SETRANGEMIN, TRUE, 500);
  EXPECT_EQ(Pos(trackbar), 500);
  const RECT thumb = RectOf(trackbar, TBM_GETTHUMBRECT);
  const POINT grab = ScreenPoint(trackbar, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
  qw::InjectMouse(qw::MouseKind::LeftDown, grab.x, grab.y);
  qt::PumpUntilIdle();
  qw::InjectMouse(qw::MouseKind::Move, grab.x + 40, grab.y, MK_LBUTTON);
  qt::PumpUntilIdle();
  qw::InjectMouse(qw::MouseKind::LeftUp, grab.x + 40, grab.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(Pos(trackbar), 500);
}

TEST_F(TrackbarTest, PageAndLineSizesReturnThePreviousValue) {
  HWND trackbar = CreateTrackbar();
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPAGESIZE, 0, 0), 20);
  EXPECT_EQ(SendMessageW(trackbar, TBM_SETPAGESIZE, 0, 7), 20);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPAGESIZE, 0, 0), 7);
  EXPECT_EQ(SendMessageW(trackbar, TBM_SETLINESIZE, 0, 3), 1);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETLINESIZE, 0, 0), 3);
}

TEST_F(TrackbarTest, AClickBesideTheThumbMovesOnePage) {
  HWND trackbar = CreateTrackbar();
  RecordNotifications();
  const RECT channel = RectOf(trackbar, TBM_GETCHANNELRECT);
  const RECT thumb = RectOf(trackbar, TBM_GETTHUMBRECT);
  const int y = (thumb.top + thumb.bottom) / 2;
  Click(trackbar, channel.right - 2, y);
  EXPECT_EQ(Pos(trackbar), 70);
  EXPECT_EQ(ScrollCodes(), (std::vector<std::pair<WORD, WORD>>{{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_EQ(parent_.MessagesOf(WM_HSCROLL)[0].lParam, reinterpret_cast<LPARAM>(trackbar));
  EXPECT_EQ(NotifyCount(NM_RELEASEDCAPTURE), 1u);

  parent_.Clear();
  clock_.Advance(1000);
  Click(trackbar, channel.left + 1, y);
  EXPECT_EQ(Pos(trackbar), 50);
  EXPECT_EQ(ScrollCodes(), (std::vector<std::pair<WORD, WORD>>{{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_EQ(GetFocus(), trackbar);
  parent_.SetHandler(nullptr);
}

TEST_F(TrackbarTest, HoldingBesideTheThumbRepeatsUntilTheThumbIsThere) {
  HWND trackbar = CreateTrackbar();
  const RECT channel = RectOf(trackbar, TBM_GETCHANNELRECT);
  const RECT thumb = RectOf(trackbar, TBM_GETTHUMBRECT);
  const POINT point = ScreenPoint(trackbar, channel.right - 2, (thumb.top + thumb.bottom) / 2);
  qw::InjectMouse(qw::MouseKind::LeftDown, point.x, point.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(Pos(trackbar), 70);
  qt::PumpFor(2000);
  EXPECT_EQ(Pos(trackbar), 100);
  qw::InjectMouse(qw::MouseKind::LeftUp, point.x, point.y);
  qt::PumpUntilIdle();
  const auto codes = ScrollCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), std::pair<WORD, WORD>{TB_PAGEDOWN, 0}), 3);
  EXPECT_EQ(codes.back().first, TB_ENDTRACK);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackbarTest, ADragOfTheThumbTracksThenReportsThePosition) {
  HWND trackbar = CreateTrackbar();
  RecordNotifications();
  const RECT channel = RectOf(trackbar, TBM_GETCHANNELRECT);
  const RECT thumb = RectOf(trackbar, TBM_GETTHUMBRECT);
  const int y = (thumb.top + thumb.bottom) / 2;
  const POINT grab = ScreenPoint(trackbar, (thumb.left + thumb.right) / 2, y);
  const POINT end = ScreenPoint(trackbar, channel.right + 30, y);
  qw::InjectMouse(qw::MouseKind::LeftDown, grab.x, grab.y);
  qt::PumpUntilIdle();
  qw::InjectMouse(qw::MouseKind::Move, grab.x + 20, grab.y, MK_LBUTTON);
  qt::PumpUntilIdle();
  qw::InjectMouse(qw::MouseKind::Move, end.x, end.y, MK_LBUTTON);
  qt::PumpUntilIdle();
  qw::InjectMouse(qw::MouseKind::LeftUp, end.x, end.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(Pos(trackbar), 100);
  const auto codes = ScrollCodes();
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_EQ(codes[0].first, TB_THUMBTRACK);
  EXPECT_GT(codes[0].second, 50);
  EXPECT_LT(codes[0].second, 100);
  EXPECT_EQ(codes[1], (std::pair<WORD, WORD>{TB_THUMBTRACK, 100}));
  EXPECT_EQ(codes[2], (std::pair<WORD, WORD>{TB_THUMBPOSITION, 100}));
  EXPECT_EQ(codes[3].first, TB_ENDTRACK);
  EXPECT_EQ(NotifyCount(NM_RELEASEDCAPTURE), 1u);
  parent_.SetHandler(nullptr);
}

TEST_F(TrackbarTest, KeysStepAndEndTheTrack) {
  HWND trackbar = CreateTrackbar();
  SetFocus(trackbar);
  struct Case {
    UINT key;
    WORD code;
    LONG position;
  };
  const Case cases[] = {
      {VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50},   {VK_DOWN, TB_LINEDOWN, 51}, {VK_UP, TB_LINEUP, 50},
      {VK_NEXT, TB_PAGEDOWN, 70},  {VK_PRIOR, TB_PAGEUP, 50}, {VK_END, TB_BOTTOM, 100},   {VK_HOME, TB_TOP, 0},
      {VK_LEFT, TB_LINEUP, 0},
  };
  for (const Case& c : cases) {
    parent_.Clear();
    Press(c.key);
    EXPECT_EQ(Pos(trackbar), c.position) << "key " << c.key;
    EXPECT_EQ(ScrollCodes(), (std::vector<std::pair<WORD, WORD>>{{c.code, 0}, {TB_ENDTRACK, 0}})) << "key " << c.key;
  }
  EXPECT_EQ(SendMessageW(trackbar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(TrackbarTest, AVerticalTrackbarReportsWithVScroll) {
  HWND trackbar = CreateTrackbar(TBS_VERT, 30, 200);
  const RECT channel = RectOf(trackbar, TBM_GETCHANNELRECT);
  EXPECT_GT(channel.bottom - channel.top, channel.right - channel.left);
  const RECT thumb = RectOf(trackbar, TBM_GETTHUMBRECT);
  Click(trackbar, (thumb.left + thumb.right) / 2, channel.top + 1);
  EXPECT_EQ(Pos(trackbar), 30);
  EXPECT_EQ(ScrollCodes(WM_VSCROLL), (std::vector<std::pair<WORD, WORD>>{{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_TRUE(ScrollCodes(WM_HSCROLL).empty());
}

TEST_F(TrackbarTest, TheThumbTravelsTheWholeChannel) {
  HWND trackbar = CreateTrackbar();
  const RECT channel = RectOf(trackbar, TBM_GETCHANNELRECT);
  SendMessageW(trackbar, TBM_SETPOS, TRUE, 0);
  EXPECT_EQ(RectOf(trackbar, TBM_GETTHUMBRECT).left, channel.left);
  SendMessageW(trackbar, TBM_SETPOS, TRUE, 100);
  EXPECT_EQ(RectOf(trackbar, TBM_GETTHUMBRECT).right, channel.right);
  const RECT thumb = RectOf(trackbar, TBM_GETTHUMBRECT);
  EXPECT_LE(thumb.top, channel.top);
  EXPECT_GE(thumb.bottom, channel.bottom);
}

TEST_F(TrackbarTest, FixedThumbLength) {
  HWND trackbar = CreateTrackbar(TBS_FIXEDLENGTH, 200, 40);
  SendMessageW(trackbar, TBM_SETTHUMBLENGTH, 14, 0);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETTHUMBLENGTH, 0, 0), 14);
  const RECT thumb = RectOf(trackbar, TBM_GETTHUMBRECT);
  EXPECT_EQ(thumb.bottom - thumb.top, 14);
}

TEST_F(TrackbarTest, Tics) {
  HWND trackbar = CreateTrackbar();
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETNUMTICS, 0, 0), 2);
  EXPECT_TRUE(SendMessageW(trackbar, TBM_SETTIC, 0, 30));
  EXPECT_TRUE(SendMessageW(trackbar, TBM_SETTIC, 0, 10));
  EXPECT_FALSE(SendMessageW(trackbar, TBM_SETTIC, 0, 300));
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETNUMTICS, 0, 0), 4);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETTIC, 0, 0), 10);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETTIC, 1, 0), 30);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETTIC, 2, 0), -1);
  EXPECT_LT(SendMessageW(trackbar, TBM_GETTICPOS, 0, 0), SendMessageW(trackbar, TBM_GETTICPOS, 1, 0));
  SendMessageW(trackbar, TBM_CLEARTICS, TRUE, 0);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETNUMTICS, 0, 0), 2);

  HWND automatic = CreateTrackbar(TBS_AUTOTICKS);
  SendMessageW(automatic, TBM_SETTICFREQ, 25, 0);
  EXPECT_EQ(SendMessageW(automatic, TBM_GETNUMTICS, 0, 0), 5);
  HWND none = CreateTrackbar(TBS_NOTICKS);
  EXPECT_EQ(SendMessageW(none, TBM_GETNUMTICS, 0, 0), 0);
}

TEST_F(TrackbarTest, CustomDrawAsksForEachPartAndHonoursSkipDefault) {
  struct Case {
    DWORD style;
    std::vector<DWORD_PTR> parts;
  };
  const Case cases[] = {
      {0, {TBCD_TICS, TBCD_CHANNEL, TBCD_THUMB}},
      {TBS_NOTICKS, {TBCD_CHANNEL, TBCD_THUMB}},
      {TBS_NOTICKS | TBS_NOTHUMB, {TBCD_CHANNEL}},
  };
  const COLORREF paint = RGB(200, 10, 20);
  for (const Case& c : cases) {
    std::vector<DWORD_PTR> parts;
    RECT channelDrawn{};
    parent_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
      if (draw->hdr.code != NM_CUSTOMDRAW) return std::nullopt;
      if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw->dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
      parts.push_back(draw->dwItemSpec);
      if (draw->dwItemSpec != TBCD_CHANNEL) return CDRF_DODEFAULT;
      channelDrawn = draw->rc;
      HBRUSH brush = CreateSolidBrush(paint);
      FillRect(draw->hdc, &draw->rc, brush);
      DeleteObject(brush);
      return CDRF_SKIPDEFAULT;
    });
    HWND trackbar = CreateTrackbar(c.style);
    parts.clear();
    RedrawWindow(trackbar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(parts, c.parts) << "style " << c.style;
    const RECT channel = RectOf(trackbar, TBM_GETCHANNELRECT);
    EXPECT_TRUE(EqualRect(&channelDrawn, &channel));
    HDC dc = GetDC(trackbar);
    EXPECT_EQ(GetPixel(dc, channelDrawn.left + 1, channelDrawn.top + 1), paint) << "style " << c.style;
    ReleaseDC(trackbar, dc);
    parent_.SetHandler(nullptr);
    DestroyWindow(trackbar);
  }
}

TEST_F(TrackbarTest, TheThumbPointsAtItsTicsAndIsABoxWithTicsOnBothSides) {
  struct Case {
    DWORD style;
    bool pointed;
    bool pointsBefore;
  };
  for (const Case& c : {Case{TBS_AUTOTICKS, true, false}, Case{TBS_AUTOTICKS | TBS_TOP, true, true},
                        Case{TBS_AUTOTICKS | TBS_BOTH, false, false}, Case{TBS_VERT | TBS_AUTOTICKS, true, false}}) {
    SCOPED_TRACE(c.style);
    const bool vertical = (c.style & TBS_VERT) != 0;
    HWND trackbar = vertical ? CreateTrackbar(c.style, 30, 200) : CreateTrackbar(c.style);
    UpdateWindow(trackbar);
    qt::PumpUntilIdle();
    const RECT thumb = RectOf(trackbar, TBM_GETTHUMBRECT);
    // The two corners at the pointed end, and the point itself.
    const int pointAcross = vertical ? (c.pointsBefore ? thumb.left : thumb.right - 1)
                                     : (c.pointsBefore ? thumb.top : thumb.bottom - 1);
    const int firstAlong = vertical ? thumb.top : thumb.left;
    const int lastAlong = vertical ? thumb.bottom - 1 : thumb.right - 1;
    const auto pixel = [&](int along, int across) {
      return vertical ? qt::PixelAt(trackbar, across, along) : qt::PixelAt(trackbar, along, across);
    };
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(pixel(firstAlong, pointAcross) == background, c.pointed);
    EXPECT_EQ(pixel(lastAlong, pointAcross) == background, c.pointed);
    EXPECT_NE(pixel((firstAlong + lastAlong) / 2, pointAcross), background) << "the point is drawn";
    DestroyWindow(trackbar);
  }
}

}  // namespace
