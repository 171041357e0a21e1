// A live recording written by the recording library, and a bare stream as a
// download brings it, play in the local player from the first picture to
// the last.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LocalPlayback.h"
#include "SceneEncoder.h"
#include "StreamHeader.h"
#include "qt/Pump.h"
#include "tapeli.h"

namespace {

namespace fs = std::filesystem;

// With a key picture every 25 frames, the clip has key pictures at 0 and 25, which the seek test
// relies on.
constexpr int kFrames = 50;
constexpr int kTypeHeader = 1;
constexpr int kTypeVideoI = 0x63643000;
constexpr int kTypeVideoP = 0x63643100;
constexpr int kTypeAudio = 0x63643200;
// An upper limit for waiting, not an expected duration; the wait ends as soon as its condition
// holds.
constexpr int kPlayingMs = 90000;

class LocalPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and whatever an earlier run left under the same
    // name is cleared first.
    root_ = fs::temp_directory_path() / ("local-play-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // Set ahead of TAPELI_Initialize, so the storage root is in place when the library starts.
    setenv("QORVI_STORAGE_ROOT", root_.c_str(), 1);
    TAPELI_Initialize(nullptr, L"\\lumbo\\admin_127.0.0.1\\", 0, 0, 0);
    qorvisim::SceneRequest request;
    request.plate = "A12345";
    request.width = 96;
    request.height = 64;
    request.frames = kFrames;
    request.gop = 25;
    std::string error;
    clip_ = qorvisim::EncodeScene(request, &error);
    ASSERT_TRUE(clip_) << error;
  }
  void TearDown() override {
    // The library is shut down before its folder is deleted.
    TAPELI_UnInitialize();
    fs::remove_all(root_);
  }

  // The clip as the live channel hands it to the recording library.
  CString Record(const char* format) {
    int handle = 0;
    TAPELI_OpenRecHandle(L"10001", 1, 0, 0, &handle, 0);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(TAPELI_SetOutputFormat(handle, format), 0);
    const auto header = mediawire::MakeStreamHeader(mediawire::kVideoH264, 96, 64, 25, mediawire::kAudioG711A);
    // The header goes in before the frames, because it tells the codec, picture size and rate of
    // what follows.
    TAPELI_InputRecData(handle, reinterpret_cast<const char*>(&header), sizeof(header), kTypeHeader, 0, 0);
    // One index serves both lists, so the clip needs an audio piece for each picture. The times
    // advance by 40 ms, which fits 25 pictures a second; the last of 50 lies at 1960 ms.
    for (size_t i = 0; i < clip_->video.size(); ++i) {
      const auto& frame = clip_->video[i];
      TAPELI_InputRecData(handle, frame.data.data(), static_cast<int>(frame.data.size()),
                          frame.key ? kTypeVideoI : kTypeVideoP, static_cast<int>(i * 40), 98);
      TAPELI_InputRecData(handle, clip_->audio[i].data(), static_cast<int>(clip_->audio[i].size()), kTypeAudio,
                          static_cast<int>(i * 40), 6);
    }
    TAPELI_StopRec(handle);
    // The name is asked for between stopping and closing, while the handle is still valid.
    wchar_t name[MAX_PATH] = {};
    EXPECT_EQ(TAPELI_GetFileName(handle, name), 0);
    EXPECT_EQ(TAPELI_CloseRecHandle(handle), 0);
    return name;
  }

  // Writes the encoded pictures back to back, without a container or any times, so the player has
  // to find the pictures and the length from the stream alone.
  CString WriteBareStream() {
    const fs::path path = root_ / "CH01_bare.264";
    std::ofstream out(path, std::ios::binary);
    for (const auto& frame : clip_->video) out.write(frame.data.data(), static_cast<std::streamsize>(frame.data.size()));
    return CString(path.wstring().c_str());
  }

  fs::path root_;
  std::shared_ptr<const qorvisim::SceneClip> clip_;
};

TEST_F(LocalPlaybackTest, EveryPictureOfTheFileReachesTheDecoder) {
  // All four files are written before the first one is played, since the list is built before the
  // loop starts.
  for (const CString& path : {Record(".mp4"), Record(".mkv"), Record(".avi"), WriteBareStream()}) {
    const std::string name = CStringA(path).GetString();
    ASSERT_FALSE(path.IsEmpty());
    CLocalPlayback playback;
    ASSERT_TRUE(playback.Start(path, nullptr)) << name;
    // Waiting for playback to end by itself makes the count below cover the whole file; stopping
    // early could miss pictures still to be fed.
    EXPECT_TRUE(qt::PumpUntil([&] { return !playback.IsPlaying(); }, kPlayingMs)) << name;
    EXPECT_EQ(playback.GetLengthMs(), kFrames * CLocalPlayback::kPictureMs) << name;
    EXPECT_EQ(playback.GetPicturesFed(), kFrames) << name << ": played to its end";
  }
}

TEST_F(LocalPlaybackTest, ASeekGoesOnFromTheKeyPictureBefore) {
  CLocalPlayback playback;
  ASSERT_TRUE(playback.Start(Record(".mp4"), nullptr));
  // A known length shows that the file has been read far enough for a seek to make sense.
  ASSERT_TRUE(qt::PumpUntil([&] { return playback.GetLengthMs() > 0; }, kPlayingMs));
  playback.Pause(true);
  // Picture 35 depends on the ones before it back to key picture 25, so feeding has to resume
  // there and not at 35.
  playback.Seek(35 * CLocalPlayback::kPictureMs);
  EXPECT_TRUE(qt::PumpUntil([&] { return playback.GetPicturesFed() == 25; }, kPlayingMs)) << "the second key picture";
  playback.Pause(false);
  EXPECT_TRUE(qt::PumpUntil([&] { return !playback.IsPlaying(); }, kPlayingMs));
  // The count follows the position in the file: it stands at 25 after the seek, and the remaining
  // 25 pictures bring it to 50.
  EXPECT_EQ(playback.GetPicturesFed(), kFrames);
}

}  // namespace
