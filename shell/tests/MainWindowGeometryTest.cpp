#include <gtest/gtest.h>

#include "MainLayout.h"
#include "StatusRoute.h"
#include "TrakonDlg.h"

namespace {

MainLayoutInput Input(int layout, int width, int height, int showEvent = 1) {
  MainLayoutInput input{};
  input.client = RECT{0, 0, width, height};
  input.layout = layout;
  input.leftWidth = 245;
  input.showEvent = showEvent;
  input.splitterWidth = 4;
  return input;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

TEST(MainLayout, EventPaneAndSidePaneSizes) {
  EXPECT_EQ(DefaultEventHeight(800), 187);
  EXPECT_EQ(SidePaneWidth(1000), 284);
  EXPECT_EQ(SidePaneWidth(1600), 400);
  const MainLayoutResult layout = ComputeMainLayout(Input(2, 245 + 4 + 1000, 800));
  EXPECT_EQ(Height(layout.event), 187);
  EXPECT_EQ(Width(layout.map), 284);
  EXPECT_EQ(Height(layout.map), 800) << "the side pane spans the full height";
  EXPECT_EQ(layout.preview.right, layout.map.left);
  EXPECT_EQ(layout.event.right, layout.map.left);
}

TEST(MainLayout, EachLayoutShowsItsPanes) {
  const struct {
    int layout;
    bool preview;
    bool map;
    int detached;
  } cases[] = {{0, true, false, 0}, {1, false, true, 0}, {2, true, true, 0}, {3, true, true, 1}, {9, false, false, 0}};
  for (const auto& c : cases) {
    const MainLayoutResult layout = ComputeMainLayout(Input(c.layout, 1280, 800));
    EXPECT_EQ(!IsRectEmpty(&layout.preview), c.preview) << c.layout;
    EXPECT_EQ(!IsRectEmpty(&layout.map), c.map) << c.layout;
    EXPECT_EQ(layout.previewDetached, c.detached) << c.layout;
    EXPECT_EQ(Width(layout.control), 245) << c.layout;
  }
}

TEST(MainLayout, WithoutTheEventPaneTheUpperAreaTakesTheFullHeight) {
  const MainLayoutResult layout = ComputeMainLayout(Input(0, 1280, 800, 0));
  EXPECT_TRUE(IsRectEmpty(&layout.event));
  EXPECT_EQ(layout.preview.bottom, 800);
}

TEST(MainLayout, TitleBarTemplatePutsTheControlPaneOnTheRight) {
  MainLayoutInput input = Input(2, 1280, 800);
  input.titleBarTemplate = 1;
  const MainLayoutResult layout = ComputeMainLayout(input);
  EXPECT_EQ(layout.control.left, 1280 - 245);
  EXPECT_EQ(layout.control.right, 1280);
  EXPECT_EQ(layout.map.left, 0);
  EXPECT_EQ(Width(layout.map), 274);
  EXPECT_EQ(layout.preview.left, 280);
  EXPECT_EQ(layout.preview.right, 1280 - 245 - 6);
  EXPECT_EQ(layout.preview.bottom, layout.event.top - 6);
}

TEST(MainWindowHitTest, BandsOfTwentyPixelsSizeTheWindow) {
  const CRect client(100, 100, 900, 700);
  const struct {
    POINT point;
    LRESULT expected;
  } cases[] = {
      {{90, 110}, HTTOPLEFT},   {{110, 690}, HTBOTTOMLEFT}, {{100, 400}, HTLEFT},     {{890, 95}, HTTOPRIGHT},
      {{905, 710}, HTBOTTOMRIGHT}, {{919, 400}, HTRIGHT},    {{500, 81}, HTTOP},       {{500, 719}, HTBOTTOM},
      {{125, 125}, 0},          {{500, 400}, 0},            {{80, 400}, 0},           {{500, 120}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CTrakonDlg::HitTestBorder(client, CPoint(c.point)), c.expected) << c.point.x << "," << c.point.y;
  }
}

TEST(StatusRoute, ChosenByBuildAndJsonOption) {
  const struct {
    int build;
    StatusRouteKind withOption;
  } cases[] = {{8200825, STATUS_ROUTE_RUNNING},
               {8200826, STATUS_ROUTE_JSON_ALL},
               {8211102, STATUS_ROUTE_JSON_ALL},
               {8211103, STATUS_ROUTE_JSON_SPLIT},
               {8211221, STATUS_ROUTE_JSON_SPLIT}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseStatusRoute(0, c.build), STATUS_ROUTE_RUNNING) << c.build;
    EXPECT_EQ(ChooseStatusRoute(1, c.build), c.withOption) << c.build;
  }
}
