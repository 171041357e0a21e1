// Voice sessions and snapshots against qorvi-sim's media server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "SimFixture.h"
#include "strell.h"
#include "strell_testhook.h"

namespace {

std::atomic<int> g_microphoneReads{0};

int ToneSource(short* samples, int count, void*) {
  for (int i = 0; i < count; ++i) samples[i] = static_cast<short>((i % 20) * 800 - 8000);
  ++g_microphoneReads;
  return count;
}

struct Codes {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> codes;
  std::string picture;
  bool Wait(int code) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(30),
                            [&] { return std::find(codes.begin(), codes.end(), code) != codes.end(); });
  }
};

void OnCode(int code, void* user) {
  auto* c = static_cast<Codes*>(user);
  std::lock_guard guard(c->lock);
  c->codes.push_back(code);
  c->changed.notify_all();
}

void OnPicture(const char* data, int length, int offset, void* user) {
  auto* c = static_cast<Codes*>(user);
  std::lock_guard guard(c->lock);
  if (static_cast<size_t>(offset) == 0) c->picture.clear();
  if (static_cast<size_t>(offset) == c->picture.size()) c->picture.append(data, static_cast<size_t>(length));
}

// Waits for the received sound to be decoded; each call waits for the decoder to go idle.
long long SamplesReceived(int handle) {
  for (int i = 0; i < 300; ++i) {
    const long long samples = StrellHookVoiceSamplesReceived(handle);
    if (samples > 0) return samples;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

class StrellVoiceTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    StrellHookSetVoiceSource(&ToneSource, nullptr);
  }
  void TearDown() override { StrellHookSetVoiceSource(nullptr, nullptr); }
};

TEST_F(StrellVoiceTest, TalkbackRoundTripsEveryCodecThroughTheSim) {
  for (int codec : {2, 1, 10, 11}) {
    Codes codes;
    int handle = 0;
    ASSERT_EQ(STRELL_TBOpenTalkback("10001", 0, 0, &handle), 0);
    STRELL_TBSetTalkbackMsgCallBack(handle, &codes, &OnCode);
    ASSERT_EQ(STRELL_TBSetTalkbackAudioCodec(handle, codec), 0);
    ASSERT_EQ(STRELL_TBStartTalkback(handle), 0) << codec;
    EXPECT_TRUE(codes.Wait(0));
    EXPECT_GT(SamplesReceived(handle), 0) << "codec " << codec;
    EXPECT_GT(StrellHookVoiceFramesSent(handle), 0);
    STRELL_TBSetTalkbackMsgCallBack(handle, nullptr, nullptr);
    EXPECT_EQ(STRELL_TBStopTalkback(handle), 0);
    EXPECT_EQ(STRELL_TBCloseTalkback(handle), 0);
  }
  EXPECT_GT(server_->VoiceFramesReceived(), 0);
}

TEST_F(StrellVoiceTest, ListeningReceivesTheChannelsSound) {
  int handle = 0;
  ASSERT_EQ(STRELL_RAOpenRealAudio("10001", 1, 0, 0, 1, &handle), 0);
  ASSERT_EQ(STRELL_RAStartRealAudio(handle), 0);
  EXPECT_EQ(STRELL_RASetVolume(handle, 50), 0);
  EXPECT_GT(SamplesReceived(handle), 0);
  EXPECT_EQ(STRELL_RAStopRealAudio(handle), 0);
  EXPECT_EQ(STRELL_RACloseRealAudio(handle), 0);
}

TEST_F(StrellVoiceTest, BroadcastReachesEveryDevice) {
  int handle = 0;
  ASSERT_EQ(STRELL_BCOpenBroadcast(&handle), 0);
  ASSERT_EQ(STRELL_BCAddDevice(handle, "10001", 0), 0);
  ASSERT_EQ(STRELL_BCAddDevice(handle, "10002", 0), 0);
  ASSERT_EQ(STRELL_BCSetAudioCodec(handle, 10), 0);
  ASSERT_EQ(STRELL_BCStartBroadcast(handle), 0);
  for (int i = 0; i < 500 && server_->VoiceFramesReceived() < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(server_->VoiceFramesReceived(), 4);
  EXPECT_EQ(STRELL_BCStopBroadcast(handle), 0);
  EXPECT_EQ(STRELL_BCCloseBroadcast(handle), 0);
}

TEST_F(StrellVoiceTest, RefusedOrBadSessionsDoNotStart) {
  int handle = 0;
  ASSERT_EQ(STRELL_TBOpenTalkback("99999", 0, 0, &handle), 0);
  EXPECT_EQ(STRELL_TBStartTalkback(handle), -14);
  EXPECT_EQ(STRELL_TBCloseTalkback(handle), 0);
  ASSERT_EQ(STRELL_TBOpenTalkback("10001", 0, 0, &handle), 0);
  EXPECT_NE(STRELL_TBSetTalkbackAudioCodec(handle, 99), 0);
  EXPECT_EQ(STRELL_TBCloseTalkback(handle), 0);
  server_->Stop();
  ASSERT_EQ(STRELL_RAOpenRealAudio("10001", 0, 0, 0, 1, &handle), 0);
  EXPECT_EQ(STRELL_RAStartRealAudio(handle), -13);
  EXPECT_EQ(STRELL_RACloseRealAudio(handle), 0);
}

TEST_F(StrellVoiceTest, OfflineDevices) {
  server_->Update([](qorvisim::MediaSettings& s) { s.offlineDevices = {"10001"}; });
  int handle = 0;
  ASSERT_EQ(STRELL_TBOpenTalkback("10001", 0, 0, &handle), 0);
  EXPECT_EQ(STRELL_TBStartTalkback(handle), -15);
  EXPECT_EQ(STRELL_TBCloseTalkback(handle), 0);
  ASSERT_EQ(STRELL_RAOpenRealAudio("10001", 0, 0, 0, 1, &handle), 0);
  EXPECT_EQ(STRELL_RAStartRealAudio(handle), -15);
  EXPECT_EQ(STRELL_RACloseRealAudio(handle), 0);
  ASSERT_EQ(STRELL_BCOpenBroadcast(&handle), 0);
  ASSERT_EQ(STRELL_BCAddDevice(handle, "10002", 0), 0);
  ASSERT_EQ(STRELL_BCAddDevice(handle, "10001", 0), 0);
  EXPECT_EQ(STRELL_BCStartBroadcast(handle), -15) << "one device of the broadcast is offline";
  EXPECT_EQ(STRELL_BCCloseBroadcast(handle), 0);

  // A listening session outlives its device's offline spell.
  server_->Update([](qorvisim::MediaSettings& s) { s.offlineDevices.clear(); });
  Codes codes;
  ASSERT_EQ(STRELL_RAOpenRealAudio("10001", 0, 0, 0, 1, &handle), 0);
  STRELL_RASetRAudioMsgCallBack(handle, &codes, &OnCode);
  ASSERT_EQ(STRELL_RAStartRealAudio(handle), 0);
  server_->Update([](qorvisim::MediaSettings& s) { s.offlineDevices = {"10001"}; });
  EXPECT_TRUE(codes.Wait(-15));
  server_->Update([](qorvisim::MediaSettings& s) { s.offlineDevices.clear(); });
  {
    std::unique_lock guard(codes.lock);
    EXPECT_TRUE(codes.changed.wait_for(guard, std::chrono::seconds(30), [&] { return codes.codes.back() == 0; }));
    EXPECT_EQ(codes.codes, (std::vector<int>{0, -15, 0}));
  }
  STRELL_RASetRAudioMsgCallBack(handle, nullptr, nullptr);
  EXPECT_EQ(STRELL_RAStopRealAudio(handle), 0);
  EXPECT_EQ(STRELL_RACloseRealAudio(handle), 0);
}

using StrellSnapshotTest = SimFixture;

TEST_F(StrellSnapshotTest, SnapshotDeliversOneJpegThenFinishes) {
  Codes codes;
  int handle = 0;
  ASSERT_EQ(STRELL_SNOpenSnapshot(&handle, "10001", 2), 0);
  STRELL_SNSetSnapMsgCB(handle, &codes, &OnCode);
  STRELL_SNSetSnapDataCB(handle, &codes, &OnPicture);
  ASSERT_EQ(STRELL_SNStartSnapshot(handle), 0);
  ASSERT_TRUE(codes.Wait(-12));
  STRELL_SNSetSnapMsgCB(handle, nullptr, nullptr);
  STRELL_SNSetSnapDataCB(handle, nullptr, nullptr);
  STRELL_SNStopSnapshot(handle);
  EXPECT_EQ(STRELL_SNCloseSnapshot(handle), 0);
  std::lock_guard guard(codes.lock);
  EXPECT_EQ(codes.codes, (std::vector<int>{0, -12}));
  ASSERT_GT(codes.picture.size(), 4u);
  EXPECT_EQ(codes.picture.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(codes.picture.substr(codes.picture.size() - 2), "\xFF\xD9");
}

TEST_F(StrellSnapshotTest, SeriesMarksEachPicture) {
  Codes codes;
  int handle = 0;
  ASSERT_EQ(STRELL_SNOpenSnapshotMultiple(&handle, "10001", 0, 3600, 3620, 10, 0), 0);
  STRELL_SNSetSnapMultipleMsgCB(handle, &codes, &OnCode);
  STRELL_SNSetSnapMultipleDataCB(handle, &codes, &OnPicture);
  ASSERT_EQ(STRELL_SNStartSnapshotMultiple(handle), 0);
  ASSERT_TRUE(codes.Wait(-12));
  STRELL_SNStopSnapshotMultiple(handle);
  EXPECT_EQ(STRELL_SNCloseSnapshotMultiple(handle), 0);
  std::lock_guard guard(codes.lock);
  EXPECT_EQ(std::count(codes.codes.begin(), codes.codes.end(), -17), 3);
  Codes refused;
  ASSERT_EQ(STRELL_SNOpenSnapshot(&handle, "10001", 9), 0);
  STRELL_SNSetSnapMsgCB(handle, &refused, &OnCode);
  STRELL_SNStartSnapshot(handle);
  EXPECT_TRUE(refused.Wait(-9));
  STRELL_SNCloseSnapshot(handle);
}

}  // namespace
