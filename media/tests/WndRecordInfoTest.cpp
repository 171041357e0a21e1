#include <gtest/gtest.h>

#include "VehicleBase.h"
#include "WndRecordInfo.h"
#include "qt/FleetFixture.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"

namespace {

class WndRecordInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = std::make_unique<qt::MessageRecorder>(nullptr, WS_POPUP | WS_VISIBLE);
    MoveWindow(parent_->hwnd(), 0, 0, 1200, 400, FALSE);
    ASSERT_TRUE(timeline_.Create(CWnd::FromHandle(parent_->hwnd()), CRect(0, 0, 1 + 48 * 20, 200)));
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    timeline_.DestroyWindow();
    parent_.reset();
  }

  CWndRecordInfo timeline_;
  std::unique_ptr<qt::MessageRecorder> parent_;
};

TEST_F(WndRecordInfoTest, GraphWidthIsAMultipleOf48) {
  struct Case {
    int width, right;
  } cases[] = {{1 + 48 * 20, 1 + 48 * 20}, {48 * 20, 1 + 48 * 19}, {48 * 20 + 47, 1 + 48 * 20}};
  for (const auto& c : cases) {
    timeline_.MoveWindow(0, 0, c.width, 200);
    const CRect graph = timeline_.GetGraphRect();
    EXPECT_EQ(graph.left, 1);
    EXPECT_EQ(graph.top, 1);
    EXPECT_EQ(graph.right, c.right) << c.width;
    EXPECT_EQ(graph.bottom, 200 - 200 / 16 - 16);
  }
}

TEST_F(WndRecordInfoTest, BarsFollowTheirSpansAndTheWindow) {
  timeline_.AddSegment(0, 0, 43200, 0);
  timeline_.AddSegment(1, 3600, 3601, 1);
  timeline_.AddSegment(12, 0, 600, 0);
  const CRect graph = timeline_.GetGraphRect();
  const int h = (graph.Height() - 16) / 4;
  const RECT half = timeline_.GetSegments(0).front().rect;
  EXPECT_EQ(half.left, graph.left);
  EXPECT_EQ(half.right, graph.left + graph.Width() / 2);
  EXPECT_EQ(half.top, graph.top);
  EXPECT_EQ(half.bottom, graph.top + h);
  const RECT second = timeline_.GetSegments(1).front().rect;
  EXPECT_EQ(second.right - second.left, 1) << "a one-second recording still shows";
  for (int row = 2; row < CWndRecordInfo::MAX_ROWS; ++row) EXPECT_TRUE(timeline_.GetSegments(row).empty());
  timeline_.MoveWindow(0, 0, 1 + 48 * 10, 200);
  EXPECT_EQ(timeline_.GetSegments(0).front().rect.right, 1 + 48 * 5) << "bars follow a resize";
  timeline_.Clear();
  EXPECT_TRUE(timeline_.GetSegments(0).empty());
}

TEST_F(WndRecordInfoTest, DoubleClickAsksToPlayThatTimeAndChannel) {
  const CRect graph = timeline_.GetGraphRect();
  const int h = (graph.Height() - 16) / 4;
  timeline_.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(graph.left + graph.Width() / 4, graph.top + 2 * h + 1));
  auto picks = parent_->MessagesOf(WM_REC_TIMELINE_PICK);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].wParam, 21600u);
  EXPECT_EQ(picks[0].lParam, 2);
}

TEST_F(WndRecordInfoTest, CursorShowsTheChannelAndTime) {
  qt::FleetVehicle wanted;
  wanted.channels = 6;
  CVehicleBase* vehicle = qt::AddFleetVehicle("timeline", wanted);
  ASSERT_NE(vehicle, nullptr);
  timeline_.SetVehicle(vehicle->GetId());
  EXPECT_EQ(timeline_.GetRowCount(), 6);
  const CRect graph = timeline_.GetGraphRect();
  const int h = (graph.Height() - 16) / 6;
  const int x = graph.left + graph.Width() / 2;
  timeline_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, graph.top + h + 2));
  qt::PumpUntilIdle();
  EXPECT_EQ(timeline_.GetTipText(), vehicle->GetChannelName(1) + L" 12:00:00");
  EXPECT_EQ(timeline_.GetTipRect().left, x + 2) << "right of the cursor while it fits";
  timeline_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(graph.right - 1, graph.bottom + 20));
  qt::PumpUntilIdle();
  EXPECT_EQ(timeline_.GetTipText().Find(L':'), 2) << "below the rows only the time";
  EXPECT_EQ(timeline_.GetTipRect().right, graph.right - 1 - 2) << "left of the cursor at the right edge";
  timeline_.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(x, 10));
  timeline_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, 10));
  timeline_.Invalidate();
  qt::PumpUntilIdle();
  EXPECT_EQ(timeline_.GetTipText().Find(L':'), 2) << "no tip drawn after the right click";
}

TEST_F(WndRecordInfoTest, WithoutRowsNothingIsPicked) {
  qt::FleetVehicle wanted;
  wanted.channels = 0;
  CVehicleBase* vehicle = qt::AddFleetVehicle("no channels", wanted);
  timeline_.SetVehicle(vehicle->GetId());
  ASSERT_EQ(timeline_.GetRowCount(), 0);
  timeline_.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 20));
  timeline_.UpdateWindow();
  EXPECT_EQ(parent_->Count(WM_REC_TIMELINE_PICK), 0u);
}

}  // namespace
