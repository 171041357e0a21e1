// The speed and fuel charts: scales, bar heights, hover texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "ConfigSelvoINI.h"
#include "Language.h"
#include "VehicleTrack.h"
#include "WndTrackBackInfo.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"

namespace {

_VehicleTrack_S ChartPoint(int second, uint32_t speedTenths, uint32_t fuelHundredths) {
  _VehicleTrack_S point = {};
  point.Gps.Time.SetYear(2026);
  point.Gps.Time.SetMonth(12);
  point.Gps.Time.SetDay(14);
  point.Gps.Time.SetHour(8);
  point.Gps.Time.SetSecond(static_cast<unsigned>(second));
  point.Gps.uSpeedFuel = speedTenths | (fuelHundredths << 14);
  return point;
}

// Opens the chart's protected parts to the test.
template <class Chart>
class OpenChart : public Chart {
 public:
  using Chart::GetBarHeight;
  using Chart::GetLabel;
  using Chart::GetTitle;
};

// A memory DC over a bitmap of the charts' 300 x 125 size, for a chart to draw into.
struct ChartCanvas {
  explicit ChartCanvas(CWnd* chart) {
    CClientDC screen(chart);
    dc.CreateCompatibleDC(&screen);
    bitmap.CreateCompatibleBitmap(&screen, 300, 125);
    old = dc.SelectObject(&bitmap);
  }
  ~ChartCanvas() { dc.SelectObject(old); }
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

class WndTrackChartTest : public qt::MainWindowFixture {};

TEST_F(WndTrackChartTest, TheFrameKeepsTenEqualSteps) {
  for (int height : {100, 137, 200, 241}) {
    const CWndTrackBackInfo::Frame frame = CWndTrackBackInfo::FrameOf(CRect(0, 0, 400, height));
    EXPECT_EQ((frame.yB - frame.yT) % 10, 0) << height;
    EXPECT_EQ(frame.x0, 20);
    EXPECT_EQ(frame.xR, 390);
    EXPECT_EQ(frame.yB, height - 5);
  }
}

TEST_F(WndTrackChartTest, TheHoveredPointFollowsThePointer) {
  const CWndTrackBackInfo::Frame frame{20, 20, 120, 120};  // 100 pixels for the points
  struct Case {
    int x, y, count, index;
  } cases[] = {
      {70, 60, 10, 3},    // 5.0: the fraction is below one half
      {70, 60, 0, -1},    // nothing shown
      {60, 60, 10, 2},    // 4.0 -> 2
      {25, 60, 10, 0},    // 0.5 -> 0
      {24, 60, 10, 0},    // 0.4 -> -2 -> 0
      {20, 60, 10, -1},   // on the axis
      {70, 20, 10, -1},   // above the top line
      {120, 60, 10, -1},  // at the right end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(CWndTrackBackInfo::HoverIndex(frame, CPoint(c.x, c.y), c.count), c.index);
  }
}

TEST_F(WndTrackChartTest, SpeedsAreScaledToTwoHundredInTheUsersUnit) {
  CConfigSelvoINI::GetInstance()->SetSpeedUnit(0);
  OpenChart<CWndTrackSpeed> chart;
  const CWndTrackBackInfo::Frame frame{20, 20, 220, 300};  // 200 pixels high
  EXPECT_EQ(chart.GetLabel(1), L"180");
  EXPECT_EQ(chart.GetLabel(10), L"0");
  EXPECT_EQ(chart.GetTitle(), LangText(20007) + L"(" + LangText(39033) + L")");
  struct Case {
    uint32_t tenths;
    int height;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {605, 60}, {2000, 200}, {2600, 260}};
  for (const Case& c : cases) EXPECT_EQ(chart.GetBarHeight(ChartPoint(0, c.tenths, 0), frame), c.height) << c.tenths;
  CConfigSelvoINI::GetInstance()->SetSpeedUnit(1);
  EXPECT_EQ(chart.GetBarHeight(ChartPoint(0, 1000, 0), frame), 62);  // 62.14 mp/h
  CConfigSelvoINI::GetInstance()->SetSpeedUnit(0);

  std::vector<_VehicleTrack_S> points{ChartPoint(5, 605, 0)};
  chart.SetPoints({&points[0]});
  EXPECT_EQ(chart.GetPointText(0), L"2026-12-14 08:00:05 60.50 km/h");
  EXPECT_EQ(chart.GetPointText(1), L"");
}

TEST_F(WndTrackChartTest, TheFuelScaleFollowsTheLargestFuelOfTheTrack) {
  OpenChart<CWndTrackYouliang> chart;
  const CWndTrackBackInfo::Frame frame{20, 20, 220, 300};
  EXPECT_EQ(chart.GetScaleUnit(), 18) << "16000 before any track";
  EXPECT_EQ(chart.GetLabel(1), L"162");
  std::vector<_VehicleTrack_S> points{ChartPoint(0, 0, 1205), ChartPoint(1, 0, 9000), ChartPoint(2, 0, 300)};
  chart.SetPoints({&points[0], &points[1], &points[2]});
  chart.Reset();
  EXPECT_EQ(chart.GetMaxFuel(), 9000);
  EXPECT_EQ(chart.GetScaleUnit(), 10);
  EXPECT_EQ(chart.GetLabel(1), L"90");
  EXPECT_EQ(chart.GetLabel(10), L"0");
  EXPECT_EQ(chart.GetBarHeight(points[1], frame), 180);
  EXPECT_EQ(chart.GetPointText(0), L"2026-12-14 08:00:00 12.05" + LangText(39664));
  chart.Clear();
  EXPECT_EQ(chart.GetPointCount(), 0);
  EXPECT_EQ(chart.GetScaleUnit(), 18) << "an empty track uses 16000 again";
  std::vector<_VehicleTrack_S> empty{ChartPoint(0, 0, 0), ChartPoint(1, 0, 0)};
  chart.SetPoints({&empty[0], &empty[1]});
  chart.Reset();
  EXPECT_EQ(chart.GetLabel(1), L"162");
}

TEST_F(WndTrackChartTest, BarsStopAtTheReplayPosition) {
  CWndTrackSpeed chart;
  ASSERT_TRUE(chart.Create(&main_, 300));
  chart.MoveWindow(0, 0, 300, 125);
  std::vector<_VehicleTrack_S> points;
  for (int i = 0; i < 20; ++i) points.push_back(ChartPoint(i, 1000, 0));
  for (_VehicleTrack_S& point : points) chart.AddPoint(&point);
  chart.SetShowCount(20);
  chart.SetCurIndex(9);
  ChartCanvas canvas(&chart);
  CDC& dc = canvas.dc;
  chart.Draw(&dc);
  const CWndTrackBackInfo::Frame frame = CWndTrackBackInfo::FrameOf(CRect(0, 0, 300, 125));
  int bars = 0;
  for (int i = 0; i < 20; ++i) {
    const int x = i * (frame.xR - frame.x0) / 20 + 20;
    if (dc.GetPixel(x, frame.yB - 10) == RGB(0, 0x80, 0)) ++bars;
  }
  EXPECT_EQ(bars, 10);
  chart.DestroyWindow();
}

// Far more points than columns: each column shows the highest bar of the
// points that fall in it, wherever that point lies in the column, and
// nothing past the replay position, as the replay moves on, steps back within
// a column, seeks back and to the start, and moves on again.
TEST_F(WndTrackChartTest, EachColumnShowsTheHighestOfItsPoints) {
  CConfigSelvoINI::GetInstance()->SetSpeedUnit(0);
  OpenChart<CWndTrackSpeed> chart;
  ASSERT_TRUE(chart.Create(&main_, 301));
  chart.MoveWindow(0, 0, 300, 125);
  constexpr int kCount = 1000;
  std::vector<_VehicleTrack_S> points;
  for (int i = 0; i < kCount; ++i) points.push_back(ChartPoint(i % 60, static_cast<uint32_t>((i * 37) % 1000), 0));
  std::vector<_VehicleTrack_S*> pointers;
  for (_VehicleTrack_S& point : points) pointers.push_back(&point);
  chart.SetPoints(pointers);
  chart.SetShowCount(kCount);
  ChartCanvas canvas(&chart);
  CDC& dc = canvas.dc;
  const CWndTrackBackInfo::Frame frame = CWndTrackBackInfo::FrameOf(CRect(0, 0, 300, 125));
  const COLORREF bar = RGB(0, 0x80, 0);
  for (int reached : {700, 300, 299, 301, 0, 900}) {
    SCOPED_TRACE(reached);
    chart.SetCurIndex(reached);
    chart.Draw(&dc);
    std::map<int, int> highest;
    for (int i = 0; i <= reached; ++i) {
      const int x = i * (frame.xR - frame.x0) / kCount + 20;
      highest[x] = std::max(highest[x], chart.GetBarHeight(points[static_cast<size_t>(i)], frame));
    }
    for (const auto& [x, height] : highest) {
      SCOPED_TRACE(x);
      if (height == 0) continue;
      EXPECT_EQ(dc.GetPixel(x, frame.yB - height + 1), bar);
      EXPECT_NE(dc.GetPixel(x, frame.yB - height - 1), bar);
    }
    const int beyond = (reached + 10) * (frame.xR - frame.x0) / kCount + 20;
    EXPECT_NE(dc.GetPixel(beyond, frame.yB - 1), bar) << "nothing past the replay position";
  }
  chart.DestroyWindow();
}

// A chart squeezed narrower than its margins has no room for bars.
TEST_F(WndTrackChartTest, ANarrowChartDrawsNoBars) {
  CWndTrackSpeed chart;
  ASSERT_TRUE(chart.Create(&main_, 302));
  std::vector<_VehicleTrack_S> points;
  for (int i = 0; i < 50; ++i) points.push_back(ChartPoint(i, 1000, 0));
  std::vector<_VehicleTrack_S*> pointers;
  for (_VehicleTrack_S& point : points) pointers.push_back(&point);
  chart.SetPoints(pointers);
  chart.SetShowCount(50);
  chart.SetCurIndex(40);
  ChartCanvas canvas(&chart);
  for (int width : {30, 20, 0}) {
    SCOPED_TRACE(width);
    chart.MoveWindow(0, 0, width, 125);
    canvas.dc.FillSolidRect(0, 0, 300, 125, RGB(255, 255, 255));
    chart.Draw(&canvas.dc);
    for (int x = 0; x < 40; ++x) EXPECT_NE(canvas.dc.GetPixel(x, 110), RGB(0, 0x80, 0)) << x;
  }
  chart.DestroyWindow();
}

}  // namespace
