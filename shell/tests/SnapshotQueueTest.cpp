/*
 * Drives the snapshot queue with explicit times instead of the real clock, so turns and intervals
 * are exact. A request carries device, channel, number of shots and interval in seconds, and
 * leaves the queue after its last shot.
 */
#include <gtest/gtest.h>

#include <string>

#include "SnapshotQueue.h"

namespace {

// The queue outlives a single test, so it is emptied on both sides.
class SnapshotQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearSnapshotRequests(); }
  void TearDown() override { ClearSnapshotRequests(); }

  // Names the request due at `now` ("" for none).
  static std::string Take(time_t now) {
    int dev = 0;
    int channel = 0;
    if (!TakeDueSnapshot(now, &dev, &channel)) return "";
    return std::to_string(dev) + "/" + std::to_string(channel);
  }
};

}  // namespace

TEST_F(SnapshotQueueTest, RequestsTakeTurns) {
  const time_t now = 1700000000;
  AddSnapshotRequestAt(1, 0, 2, 0, now);  // A
  AddSnapshotRequestAt(2, 3, 1, 0, now);  // B
  EXPECT_EQ(Take(now), "1/0");
  EXPECT_EQ(Take(now), "2/3");
  EXPECT_EQ(Take(now), "1/0");
  EXPECT_EQ(Take(now), "");
  EXPECT_EQ(GetSnapshotRequestCount(), 0);
}

TEST_F(SnapshotQueueTest, ARequestComesRoundAfterItsInterval) {
  const time_t start = 1700000000;
  AddSnapshotRequestAt(7, 1, 3, 10, start);
  // Three shots 10 seconds apart fall due at 0, 10 and 20; one second earlier gives nothing.
  for (time_t due : {start, start + 10, start + 20}) {
    EXPECT_EQ(Take(due - 1), "") << due - start;
    EXPECT_EQ(Take(due), "7/1") << due - start;
  }
  EXPECT_EQ(GetSnapshotRequestCount(), 0);
}

TEST_F(SnapshotQueueTest, AFutureRequestHoldsTheOnesBehindIt) {
  const time_t now = 1700000000;
  // After its first shot this request goes behind the other and is next due at now + 30.
  AddSnapshotRequestAt(1, 0, 2, 30, now);
  AddSnapshotRequestAt(2, 0, 1, 0, now);
  EXPECT_EQ(Take(now), "1/0");
  EXPECT_EQ(Take(now), "2/0");
  EXPECT_EQ(Take(now + 29), "");
  EXPECT_EQ(Take(now + 30), "1/0");
}
