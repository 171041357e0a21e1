// The receivers of live streams against the sim's media server.
#include <gtest/gtest.h>

#include <algorithm>

#include "PVDataRecv.h"
#include "RecordRecvFixture.h"
#include "VideoDataRecv.h"
#include "strell.h"

namespace {

using recordtest::PumpUntil;
using recordtest::Viewer;

class PVDataRecvTest : public recordtest::RecordRecvFixture {
 protected:
  CVideoDataRecv& Recv() { return *CVideoDataRecv::GetInstance(); }
};

// Viewers of one channel and stream type share one stream, which lives as
// long as one of them stays; the other stream type has a stream of its own.
TEST_F(PVDataRecvTest, ViewersOfAStreamShareItUntilTheLastLeaves) {
  CVehicleBase* van = AddVan("shared van");
  StartServer({van});
  const int id = van->GetId();
  Viewer first, second, mainViewer;
  Recv().StartReal(id, 1, 1, &first);
  ASSERT_TRUE(first.WaitFrames(5));
  Recv().StartReal(id, 1, 1, &second);
  EXPECT_EQ(second.Messages(), std::vector<int>{STRELL_REAL_MSG_RUNNING}) << "told the state at once";
  ASSERT_TRUE(second.WaitFrames(5));
  EXPECT_EQ(scene_.Server()->OpenStreams(), 1);
  EXPECT_EQ(first.GetRecv(), second.GetRecv());

  Recv().StartReal(id, 1, 0, &mainViewer);
  ASSERT_TRUE(mainViewer.WaitFrames(5));
  EXPECT_EQ(scene_.Server()->OpenStreams(), 2);
  EXPECT_NE(mainViewer.GetRecv(), first.GetRecv());
  Recv().StopReal(id, 1, 0, &mainViewer);
  EXPECT_EQ(Recv().FindRecv(id, 1, 0), nullptr);

  Recv().StopReal(id, 1, 1, &first);
  ASSERT_NE(Recv().FindRecv(id, 1, 1), nullptr);
  const size_t seen = second.FrameTypes().size();
  EXPECT_TRUE(second.WaitFrames(seen + 5)) << "the other viewer goes on";
  int rate = -1;
  EXPECT_EQ(Recv().GetFlowRate(id, 1, 1, &rate), 1);
  EXPECT_GE(rate, 0);

  Recv().StopReal(id, 1, 1, &second);
  EXPECT_EQ(Recv().FindRecv(id, 1, 1), nullptr);
  EXPECT_EQ(Recv().GetFlowRate(id, 1, 1, &rate), 0);
  EXPECT_TRUE(PumpUntil([&] { return scene_.Server()->OpenStreams() == 0; }));
  for (Viewer* viewer : {&first, &second, &mainViewer}) {
    const std::vector<int> types = viewer->FrameTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), CPVDataRecv::kHeaderFrame), 0) << "the header is kept back";
  }
}

// A stream that cannot be opened still registers its viewer, tells it
// nothing and goes with it.
TEST_F(PVDataRecvTest, AStreamOfAnUnknownDeviceOpensNothing) {
  StartServer({});
  const int unknownDevice = qt::NextFleetId();
  Viewer viewer;
  Recv().StartReal(unknownDevice, 0, 1, &viewer);
  CPVDataRecv* recv = Recv().FindRecv(unknownDevice, 0, 1);
  ASSERT_NE(recv, nullptr);
  EXPECT_EQ(recv->GetHandle(), 0);
  EXPECT_TRUE(viewer.Messages().empty());
  Recv().StopReal(unknownDevice, 0, 1, &viewer);
  EXPECT_EQ(Recv().FindRecv(unknownDevice, 0, 1), nullptr);
  EXPECT_EQ(scene_.Server()->OpenStreams(), 0);
}

}  // namespace
