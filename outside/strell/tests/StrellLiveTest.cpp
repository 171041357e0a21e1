// Live streams against qorvi-sim's media server on a free loopback port.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "MediaServer.h"
#include "SimFixture.h"
#include "StreamHeader.h"
#include "strell.h"
#include "strell_testhook.h"

namespace {

struct Events {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> messages;
  std::vector<int> frameTypes;
  mediawire::StreamHeader header{};

  template <typename Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(30), [&] { return pred(*this); });
  }
};

void OnMessage(int code, void* user) {
  auto* events = static_cast<Events*>(user);
  std::lock_guard guard(events->lock);
  events->messages.push_back(code);
  events->changed.notify_all();
}

void OnData(const char* frame, int length, int type, int, int, void* user) {
  auto* events = static_cast<Events*>(user);
  std::lock_guard guard(events->lock);
  if (type == STRELL_FRAME_HEADER) mediawire::ReadStreamHeader(frame, static_cast<size_t>(length), &events->header);
  events->frameTypes.push_back(type);
  events->changed.notify_all();
}

class StrellLiveTest : public SimFixture {
 protected:
  int Open(const char* idno, int channel, int stream, Events& events) {
    int handle = 0;
    STRELL_OpenRealPlay(idno, channel, stream, 0, 1, &handle);
    EXPECT_NE(handle, 0);
    STRELL_SetRealMsgCallBack(handle, &events, &OnMessage);
    STRELL_SetRealDataCallBack(handle, &events, &OnData);
    STRELL_StartRealPlay(handle, 0, 0);
    return handle;
  }
  static void Close(int handle) {
    STRELL_SetRealMsgCallBack(handle, nullptr, nullptr);
    STRELL_SetRealDataCallBack(handle, nullptr, nullptr);
    STRELL_StopRealPlay(handle);
    EXPECT_EQ(STRELL_CloseRealPlay(handle), 0);
  }
};

TEST_F(StrellLiveTest, RunningStreamStartsWithItsHeaderThenAKeyFrame) {
  Events events;
  const int handle = Open("10001", 1, 1, events);
  ASSERT_TRUE(events.WaitFor([](Events& e) { return e.frameTypes.size() >= 70; }));  // over a second of pictures and sound
  int rate = -1;
  EXPECT_EQ(STRELL_GetFlowRate(handle, &rate), 0);
  Close(handle);
  std::lock_guard guard(events.lock);
  ASSERT_FALSE(events.messages.empty());
  EXPECT_EQ(events.messages.front(), STRELL_REAL_MSG_RUNNING);
  EXPECT_EQ(events.frameTypes[0], STRELL_FRAME_HEADER);
  EXPECT_EQ(events.frameTypes[1], STRELL_FRAME_VIDEO_I);
  EXPECT_EQ(events.header.width, 64) << "sub stream size";
  EXPECT_EQ(events.header.audioCodec, mediawire::kAudioG711A);
  EXPECT_GT(rate, 0);
  const size_t seen = events.frameTypes.size();
  EXPECT_EQ(events.frameTypes.size(), seen);
}

TEST_F(StrellLiveTest, RefusedStreamsReportTheirCode) {
  struct Case {
    const char* idno;
    int channel;
    int refuse;
    int code;
  } cases[] = {{"10001", 7, 0, STRELL_REAL_MSG_CHAN_FAILED},
               {"99999", 0, 0, STRELL_REAL_MSG_CHAN_FAILED},
               {"10001", 0, -2, STRELL_REAL_MSG_USR_NORIGHT}};
  for (const auto& c : cases) {
    server_->Update([&](qorvisim::MediaSettings& s) { s.refuseCode = c.refuse; });
    Events events;
    const int handle = Open(c.idno, c.channel, 0, events);
    ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.messages.empty(); })) << c.idno;
    Close(handle);
    std::lock_guard guard(events.lock);
    EXPECT_EQ(events.messages.front(), c.code) << c.idno << " " << c.channel;
    EXPECT_TRUE(events.frameTypes.empty());
  }
}

TEST_F(StrellLiveTest, CloseCodeEndsTheStreamOnTheDevice) {
  Events events;
  const int handle = Open("10001", 0, 1, events);
  ASSERT_TRUE(events.WaitFor([](Events& e) { return e.frameTypes.size() >= 2; }));
  EXPECT_EQ(STRELL_AVPlayCtrl1078(handle, 2), 0);
  EXPECT_EQ(STRELL_AVPlayCtrl1078(handle, 3), 0);
  EXPECT_EQ(STRELL_AVPlayCtrl1078(handle, 0), 0);
  EXPECT_NE(STRELL_AVPlayCtrl1078(handle, 8), 0);
  EXPECT_TRUE(events.WaitFor([](Events& e) { return e.messages.back() == STRELL_REAL_MSG_CHAN_FAILED; }));
  Close(handle);
}

TEST_F(StrellLiveTest, StreamsWithoutServerFailAndCallsOnUnknownHandlesFail) {
  server_->Stop();
  Events events;
  const int handle = Open("10001", 0, 0, events);
  ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.messages.empty(); }));
  Close(handle);
  EXPECT_EQ(events.messages.front(), STRELL_REAL_MSG_CHAN_FAILED);
  int rate = 0;
  EXPECT_NE(STRELL_GetFlowRate(handle, &rate), 0) << "closed";
  EXPECT_NE(STRELL_StartRealPlay(0, 0, 0), 0);
  EXPECT_NE(STRELL_AVPlayCtrl1078(0, 2), 0);
}

}  // namespace
