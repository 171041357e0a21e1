#include <gtest/gtest.h>

#include <string>

#include "SnapshotQueue.h"

namespace {

class SnapshotQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearSnapshotRequests(); }
  void TearDown() override { ClearSnapshotRequests(); }

  // Ticks the turn at `now` and names the started snapshot ("" for none).
  std::string Tick(CSnapshotTurn& turn, time_t now) {
    int dev = 0;
    int channel = 0;
    if (!turn.OnTick(now, &dev, &channel)) return "";
    return std::to_string(dev) + "/" + std::to_string(channel);
  }
};

}  // namespace

TEST_F(SnapshotQueueTest, RequestsTakeTurnsOneAtATime) {
  const time_t now = 1700000000;
  AddSnapshotRequestAt(1, 0, 2, 0, now);  // A
  AddSnapshotRequestAt(2, 3, 1, 0, now);  // B
  CSnapshotTurn turn;
  EXPECT_EQ(Tick(turn, now), "1/0");
  EXPECT_EQ(Tick(turn, now), "") << "A still runs";
  turn.OnSnapshotEnded();
  EXPECT_EQ(Tick(turn, now), "2/3");
  turn.OnSnapshotEnded();
  EXPECT_EQ(Tick(turn, now), "1/0");
  turn.OnSnapshotEnded();
  EXPECT_EQ(Tick(turn, now), "");
  EXPECT_EQ(GetSnapshotRequestCount(), 0);
}

TEST_F(SnapshotQueueTest, ARequestComesRoundAfterItsInterval) {
  const time_t start = 1700000000;
  AddSnapshotRequestAt(7, 1, 3, 10, start);
  CSnapshotTurn turn;
  for (time_t due : {start, start + 10, start + 20}) {
    EXPECT_EQ(Tick(turn, due - 1), "") << due - start;
    EXPECT_EQ(Tick(turn, due), "7/1") << due - start;
    turn.OnSnapshotEnded();
  }
  EXPECT_EQ(GetSnapshotRequestCount(), 0);
}

TEST_F(SnapshotQueueTest, AFutureRequestHoldsTheOnesBehindIt) {
  const time_t now = 1700000000;
  AddSnapshotRequestAt(1, 0, 2, 30, now);
  AddSnapshotRequestAt(2, 0, 1, 0, now);
  CSnapshotTurn turn;
  EXPECT_EQ(Tick(turn, now), "1/0");
  turn.OnSnapshotEnded();
  EXPECT_EQ(Tick(turn, now), "2/0");
  turn.OnSnapshotEnded();
  EXPECT_EQ(Tick(turn, now + 29), "");
  EXPECT_EQ(Tick(turn, now + 30), "1/0");
}

TEST_F(SnapshotQueueTest, AStalledSnapshotDoesNotStopTheQueue) {
  const time_t now = 1700000000;
  AddSnapshotRequestAt(1, 0, 1, 0, now);
  AddSnapshotRequestAt(2, 0, 1, 0, now);
  CSnapshotTurn turn;
  EXPECT_EQ(Tick(turn, now), "1/0");
  EXPECT_EQ(Tick(turn, now + CSnapshotTurn::kStallSeconds - 1), "");
  EXPECT_EQ(Tick(turn, now + CSnapshotTurn::kStallSeconds), "2/0");
}
