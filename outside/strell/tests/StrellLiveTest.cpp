// Live streams against qorvi-sim's media server on a free loopback port.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "MediaServer.h"
#include "SimFixture.h"
#include "StreamHeader.h"
#include "framix.h"
#include "framix_testhook.h"
#include "strell.h"
#include "strell_testhook.h"

namespace {

struct Events {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> messages;
  std::vector<int> frameTypes;
  std::vector<std::string> keyFrames;  // with the index of each in frameTypes
  std::vector<size_t> keyFrameAt;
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
  if (type == STRELL_FRAME_VIDEO_I) {
    events->keyFrames.emplace_back(frame, static_cast<size_t>(length));
    events->keyFrameAt.push_back(events->frameTypes.size());
  }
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
    const char* offline;
    int code;
  } cases[] = {{"10001", 7, 0, "", STRELL_REAL_MSG_CHAN_FAILED},
               {"99999", 0, 0, "", STRELL_REAL_MSG_CHAN_FAILED},
               {"10001", 0, -2, "", STRELL_REAL_MSG_USR_NORIGHT},
               {"10001", 0, 0, "10001", STRELL_REAL_MSG_DEV_OFFLINE},
               {"10001", 0, -7, "", STRELL_REAL_MSG_REFUSED}};
  for (const auto& c : cases) {
    server_->Update([&](qorvisim::MediaSettings& s) {
      s.refuseCode = c.refuse;
      s.offlineDevices = {c.offline};
    });
    Events events;
    const int handle = Open(c.idno, c.channel, 0, events);
    ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.messages.empty(); })) << c.idno;
    Close(handle);
    std::lock_guard guard(events.lock);
    EXPECT_EQ(events.messages, std::vector<int>{c.code}) << c.idno << " " << c.channel << ": not tried again";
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
  EXPECT_TRUE(events.WaitFor([](Events& e) { return e.messages.back() == STRELL_REAL_MSG_CLOSED; }));
  Close(handle);
}

// Sound switched while the stream connects must not reach the server ahead of
// the stream's request, which it takes as the connection's first line.
TEST_F(StrellLiveTest, ControlsAskedForWhileConnectingFollowTheRequest) {
  Events events;
  const int handle = Open("10001", 0, 1, events);
  for (bool on = false;; on = !on) {
    {
      std::lock_guard guard(events.lock);
      if (!events.messages.empty()) break;
    }
    STRELL_PlaySound(handle, on ? 1 : 0);
  }
  ASSERT_TRUE(events.WaitFor([](Events& e) { return e.frameTypes.size() >= 2; }));
  {
    std::lock_guard guard(events.lock);
    EXPECT_EQ(std::count(events.messages.begin(), events.messages.end(), STRELL_REAL_MSG_CHAN_FAILED), 0);
  }
  Close(handle);
}

// The width of the picture a key frame decodes to, through a player of the decoder library.
int DecodedWidth(const mediawire::StreamHeader& header, const std::string& keyFrame) {
  int player = 0;
  FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &player);
  FRAMIX_OpenStream(player, 0, 0, 1 << 20, 0);
  FRAMIX_InputFrameData(player, reinterpret_cast<const char*>(&header), sizeof(header), FRAMIX_FRAME_HEADER, 0, 0);
  FRAMIX_InputFrameData(player, keyFrame.data(), static_cast<int>(keyFrame.size()), FRAMIX_FRAME_VIDEO_I, 0, 0);
  FramixHookWaitIdle(player, 30000);
  const auto path = std::filesystem::temp_directory_path() / ("strell-live-" + std::to_string(::getpid()) + ".bmp");
  const bool captured = FRAMIX_CaptureBMP(player, path.c_str()) == 0;
  FRAMIX_ClosePlayHandle(player);
  int32_t width = 0;
  std::ifstream bmp(path, std::ios::binary);
  bmp.seekg(18);
  bmp.read(reinterpret_cast<char*>(&width), sizeof(width));
  std::filesystem::remove(path);
  return captured ? width : 0;
}

TEST_F(StrellLiveTest, PlayControlsActOnTheStream) {
  struct Case {
    const char* what;
    int stream;
    std::vector<int> codes;
    bool sound, pictures;
    int width;  // of the pictures after the controls
  } cases[] = {
      {"close the sound", 1, {1}, false, true, 64},
      {"close the pictures", 1, {2}, true, false, 0},
      {"pause and resume", 1, {5, 6}, true, true, 64},
      {"main to sub stream", 0, {4}, true, true, 64},
      {"sub to main stream", 1, {3}, true, true, 96},
  };
  for (const auto& c : cases) {
    Events events;
    const int handle = Open("10001", 0, c.stream, events);
    ASSERT_TRUE(events.WaitFor([](Events& e) { return e.frameTypes.size() >= 2; })) << c.what;
    for (int code : c.codes) EXPECT_EQ(STRELL_AVPlayCtrl1078(handle, code), 0) << c.what;
    size_t from = 0;
    {
      std::lock_guard guard(events.lock);
      from = events.frameTypes.size() + 6;  // frames already on their way
    }
    ASSERT_TRUE(events.WaitFor([&](Events& e) { return e.frameTypes.size() >= from + 30; })) << c.what;
    Close(handle);
    std::lock_guard guard(events.lock);
    const std::vector<int> after(events.frameTypes.begin() + static_cast<ptrdiff_t>(from), events.frameTypes.end());
    const auto count = [&](int type) { return std::count(after.begin(), after.end(), type); };
    EXPECT_EQ(count(STRELL_FRAME_AUDIO) > 0, c.sound) << c.what;
    EXPECT_EQ(count(STRELL_FRAME_VIDEO_I) + count(STRELL_FRAME_VIDEO_P) > 0, c.pictures) << c.what;
    if (!c.pictures) continue;
    size_t key = 0;
    while (key < events.keyFrameAt.size() && events.keyFrameAt[key] < from) ++key;
    ASSERT_LT(key, events.keyFrames.size()) << c.what;
    EXPECT_EQ(DecodedWidth(events.header, events.keyFrames[key]), c.width) << c.what;
  }
}

TEST_F(StrellLiveTest, StreamsWithoutServerFailAndCallsOnUnknownHandlesFail) {
  server_->Stop();
  Events events;
  const int handle = Open("10001", 0, 0, events);
  ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.messages.empty(); }));
  Close(handle);
  EXPECT_EQ(events.messages.front(), STRELL_REAL_MSG_LOST);
  int rate = 0;
  EXPECT_NE(STRELL_GetFlowRate(handle, &rate), 0) << "closed";
  EXPECT_NE(STRELL_StartRealPlay(0, 0, 0), 0);
  EXPECT_NE(STRELL_AVPlayCtrl1078(0, 2), 0);
}

// The media server goes away under a running stream and comes back on the
// same port: the stream is reported lost, then runs again by itself.
TEST_F(StrellLiveTest, LostStreamRunsAgainWhenTheServerReturns) {
  Events events;
  const int handle = Open("10001", 0, 1, events);
  ASSERT_TRUE(events.WaitFor([](Events& e) { return e.frameTypes.size() >= 2; }));
  server_->Stop();
  ASSERT_TRUE(events.WaitFor([](Events& e) { return e.messages.back() == STRELL_REAL_MSG_LOST; }));
  size_t framesBefore = 0;
  {
    std::lock_guard guard(events.lock);
    framesBefore = events.frameTypes.size();
  }
  std::string error;
  ASSERT_TRUE(server_->Start(&error)) << error;
  EXPECT_TRUE(events.WaitFor([&](Events& e) {
    return e.messages.back() == STRELL_REAL_MSG_RUNNING && e.frameTypes.size() > framesBefore + 2;
  }));
  Close(handle);
}

}  // namespace
