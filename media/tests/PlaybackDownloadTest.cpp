#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "DownFile.h"
#include "MediaSimFixture.h"
#include "Playback.h"
#include "RecFileItem.h"
#include "Search.h"
#include "qt/Pump.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kDownMsg = 5123;

class PlaybackDownloadTest : public MediaSimFixture {
 protected:
  void SetUp() override {
    MediaSimFixture::SetUp();
    folder_ = fs::temp_directory_path() / ("rec42-media-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The first of today's files of that type on the device, channel 0.
  static RecFileInfo FirstFile(int fileType) {
    const std::vector<RecFileInfo> files = DeviceFiles(fileType);
    return files.empty() ? RecFileInfo{} : files.front();
  }

  std::vector<WPARAM> PlayCodes() const {
    std::vector<WPARAM> codes;
    for (const auto& m : owner_.MessagesOf(WM_REC_PLAY_MSG)) codes.push_back(m.wParam);
    return codes;
  }
  bool HasPlayCode(WPARAM code) const {
    const auto codes = PlayCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }

  fs::path folder_;
};

TEST(PlaybackMessageTest, LibraryCodesBecomeTheOwnersMessages) {
  struct Case {
    int code, mapped;
  } cases[] = {
      {111, PLAY_MSG_FAILED}, {-1, PLAY_MSG_FAILED},         {-9, PLAY_MSG_FAILED},   {-22, PLAY_MSG_FAILED},
      {-12, PLAY_MSG_DOWN_FINISHED}, {-16, PLAY_MSG_END},    {-18, PLAY_MSG_PASSWORD}, {-19, PLAY_MSG_STOPPED},
      {-20, PLAY_MSG_LOADING}, {-21, PLAY_MSG_LOADED},       {-5, 0},                  {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CPlayback::MapPlayMsg(c.code), c.mapped) << c.code;
}

std::vector<uint8_t> ExtraBlock(uint16_t flags, uint16_t total) {
  std::vector<uint8_t> block(total, 0);
  block[0] = static_cast<uint8_t>(flags);
  block[2] = static_cast<uint8_t>(total);
  block[3] = static_cast<uint8_t>(total >> 8);
  return block;
}

TEST(PlaybackExtraInfoTest, DecodesTheBlocksThatArePresent) {
  // Flags 0x0D: block A (8 bytes), block C (12), then the GPS block at 32.
  auto block = ExtraBlock(0x0D, 32 + 51);
  block[12] = 7;                      // block A, first value
  block[20 + 6] = 0;                  // block C's inverted byte
  uint8_t* g = block.data() + 32;
  g[0] = 'A';
  g[1] = 1;
  g[2] = 0x34;
  g[3] = 0x12;
  g[4] = 22;  // 22 degrees 30 minutes north
  g[5] = 30;
  g[6] = 114;  // 114 degrees 0 minutes west
  g[19] = 'W';
  g[18] = 'N';
  g[20] = 9;
  g[47] = 5;
  PlaybackExtraInfo info{};
  int used = 0;
  ParsePlaybackExtraInfo(block.data(), static_cast<int>(block.size()), &info, &used);
  EXPECT_EQ(used, 100);
  EXPECT_EQ(+info.uFlags, 7);
  EXPECT_EQ(+info.blockA[0], 7);
  EXPECT_EQ(+info.nBlockCInverted, 1);
  EXPECT_EQ(+info.gps.nValid, 1);
  EXPECT_EQ(+info.gps.nInverted, 0);
  EXPECT_EQ(+info.gps.uValue2, 0x1234);
  EXPECT_NEAR(+info.gps.dLatitude, 22.5, 1e-7);
  EXPECT_NEAR(+info.gps.dLongitude, -114.0, 1e-7);
  EXPECT_EQ(+info.gps.uValue20, 9);
  EXPECT_EQ(+info.gps.uValue47, 5u);

  // Not valid: no coordinates, but the values at 1, 2 and 20; the value at
  // 47 only inside the block.
  auto invalid = ExtraBlock(0x08, 12 + 40);
  invalid[12] = 'V';
  invalid[12 + 2] = 3;
  invalid[12 + 4] = 50;
  invalid[12 + 20] = 4;
  PlaybackExtraInfo second{};
  ParsePlaybackExtraInfo(invalid.data(), static_cast<int>(invalid.size()), &second, &used);
  EXPECT_EQ(used, 48);
  EXPECT_EQ(+second.gps.nValid, 0);
  EXPECT_EQ(+second.gps.nInverted, 1);
  EXPECT_EQ(+second.gps.uValue2, 3);
  EXPECT_EQ(+second.gps.uValue20, 4);
  EXPECT_EQ(+second.gps.dLatitude, 0.0);
  EXPECT_EQ(+second.gps.uValue47, 0u);

  // A block that claims more than arrived is read only as far as it goes.
  auto cut = ExtraBlock(0x0F, 400);
  PlaybackExtraInfo third{};
  ParsePlaybackExtraInfo(cut.data(), 20, &third, &used);
  EXPECT_EQ(+third.uFlags, 2) << "block A fits in 20 bytes, C and GPS do not";
  EXPECT_EQ(used, 28);
}

TEST(PlaybackClosedTest, EveryCallOnAClosedHandleReturnsOne) {
  CPlayback playback;
  int value = 0;
  double percent = 0;
  EXPECT_EQ(playback.Pause(TRUE), 1);
  EXPECT_EQ(playback.SetPlayFast(2), 1);
  EXPECT_EQ(playback.SetVolume(50), 1);
  EXPECT_EQ(playback.GetFlowRate(&value), 1);
  EXPECT_EQ(playback.CaptureBMP(L"/tmp/x.bmp"), 1);
  EXPECT_EQ(playback.StopPlayback(), 1);
  EXPECT_EQ(playback.StopDown(), 1);
  EXPECT_EQ(playback.GetDownProgress(&percent), 1);
  EXPECT_EQ(playback.Close(), 1);
  EXPECT_EQ(playback.StartPlayback(nullptr, 0, 0, 0, nullptr), 1) << "no file and no window kept";
}

TEST_F(PlaybackDownloadTest, PlaysLoadsSeeksAndCaptures) {
  const RecFileInfo file = FirstFile(REC_FILE_RECORDING);
  qt::MessageRecorder video;
  CPlayback playback;
  playback.SetNotify(owner_.hwnd());
  ASSERT_EQ(playback.StartPlaybackEx(&file, file.channel, 60000, 0, 0, video.hwnd()), 0);
  ASSERT_TRUE(qt::PumpUntil([&] { return HasPlayCode(PLAY_MSG_LOADED); }));
  EXPECT_EQ(PlayCodes().front(), static_cast<WPARAM>(PLAY_MSG_LOADING));
  EXPECT_EQ(playback.GetPlayLength(), 600) << "to the file's end";
  EXPECT_EQ(playback.SetPlayTime(300000), 1);
  int ms = 0;
  EXPECT_EQ(playback.GetPlayTime(&ms), 1);
  EXPECT_EQ(ms, 300000);
  EXPECT_EQ(playback.Pause(TRUE), 0);
  EXPECT_EQ(playback.Pause(FALSE), 0);
  EXPECT_EQ(playback.SetPlayFast(2), 0);
  const fs::path bmp = folder_ / "capture.bmp";
  ASSERT_TRUE(qt::PumpUntil([&] { return playback.CaptureBMP(bmp.wstring().c_str()) == 0; }));
  EXPECT_GT(fs::file_size(bmp), 54u);
  wchar_t idno[65] = {};
  int channel = -1;
  playback.GetDevice(idno, &channel);
  EXPECT_STREQ(idno, L"42001");
  EXPECT_EQ(channel, file.channel);
  EXPECT_EQ(playback.StopPlayback(), 0);
  EXPECT_EQ(playback.StartPlayback(nullptr, 0, 0, 0, nullptr), 0) << "the kept file and window play again";
  EXPECT_EQ(playback.Close(), 0);
  EXPECT_FALSE(playback.IsOpen());
}

TEST_F(PlaybackDownloadTest, ASimThatGoesAwayFailsThePlayback) {
  const RecFileInfo file = FirstFile(REC_FILE_RECORDING);
  qt::MessageRecorder video;
  CPlayback playback;
  playback.SetNotify(owner_.hwnd());
  ASSERT_EQ(playback.StartPlaybackEx(&file, file.channel, 0, 0, 0, video.hwnd()), 0);
  ASSERT_TRUE(qt::PumpUntil([&] { return HasPlayCode(PLAY_MSG_LOADED); }));
  server_->Stop();
  ASSERT_TRUE(qt::PumpUntil([&] { return HasPlayCode(PLAY_MSG_FAILED) || HasPlayCode(PLAY_MSG_END); }));
  EXPECT_TRUE(HasPlayCode(PLAY_MSG_FAILED));
}

TEST_F(PlaybackDownloadTest, WholeFileDownloadWritesTheFile) {
  const RecFileInfo file = FirstFile(REC_FILE_RECORDING);
  std::atomic<int> chained{0};
  CDownFile down(REC_FILE_RECORDING);
  down.SetNotify(owner_.hwnd(), kDownMsg);
  down.SetCallback(&chained, [](int code, int, void* user) {
    if (code == STRELL_FILE_MSG_FINISHED) ++*static_cast<std::atomic<int>*>(user);
    return 0;
  });
  const fs::path path = folder_ / "whole.264";
  ASSERT_EQ(down.StartDownFile(&file, CString(path.wstring().c_str())), 1);
  ASSERT_TRUE(qt::PumpUntil([&] {
    for (const auto& m : owner_.MessagesOf(kDownMsg)) {
      if (m.wParam == STRELL_FILE_MSG_FINISHED || m.wParam == STRELL_FILE_MSG_FAILED) return true;
    }
    return false;
  }));
  EXPECT_EQ(owner_.MessagesOf(kDownMsg).back().wParam, static_cast<WPARAM>(STRELL_FILE_MSG_FINISHED));
  EXPECT_EQ(chained.load(), 1);
  EXPECT_EQ(down.Stop(), 1);
  EXPECT_EQ(fs::file_size(path), static_cast<uintmax_t>(file.fileSize));
  double percent = 0;
  EXPECT_EQ(down.GetProgress(&percent), 1) << "no progress for a whole file";
}

TEST_F(PlaybackDownloadTest, AFailedStartLeavesNoHandleAndCanStartAgain) {
  const RecFileInfo file = FirstFile(REC_FILE_RECORDING);
  CDownFile down(REC_FILE_RECORDING);
  EXPECT_EQ(down.StartDownFile(&file, CString((folder_ / "no-folder" / "x.264").wstring().c_str())), 0);
  EXPECT_EQ(down.GetFlowRate(), 0);
  EXPECT_EQ(down.Stop(), 0) << "nothing left open";
  EXPECT_EQ(down.StartDownFile(&file, CString((folder_ / "x.264").wstring().c_str())), 1);
  EXPECT_EQ(down.Stop(), 1);
}

// A download stopped halfway leaves nothing that could pass for the file.
TEST_F(PlaybackDownloadTest, AStoppedDownloadLeavesNoFile) {
  const RecFileInfo file = FirstFile(REC_FILE_RECORDING);
  CDownFile down(REC_FILE_RECORDING);
  down.SetNotify(owner_.hwnd(), kDownMsg);
  // Holds the library at its first progress report until the stop comes.
  down.SetCallback(nullptr, [](int code, int, void*) {
    static std::atomic<bool> held{false};
    if (code == STRELL_FILE_MSG_PROGRESS && !held.exchange(true)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return 0;
  });
  const fs::path path = folder_ / "stopped.264";
  ASSERT_EQ(down.StartDownFile(&file, CString(path.wstring().c_str())), 1);
  ASSERT_TRUE(qt::PumpUntil([&] { return owner_.Count(kDownMsg) > 0; }));
  EXPECT_EQ(down.Stop(), 1);
  qt::PumpUntilIdle();
  EXPECT_FALSE(fs::exists(path));
  for (const auto& m : owner_.MessagesOf(kDownMsg)) EXPECT_NE(m.wParam, static_cast<WPARAM>(STRELL_FILE_MSG_FINISHED));
}

TEST_F(PlaybackDownloadTest, TimeSpanDownloadReportsProgressAndTheEnd) {
  const RecFileInfo file = FirstFile(REC_FILE_RECORDING);
  CDownFile down(REC_FILE_RECORDING);
  down.SetPlaybackNotify(owner_.hwnd());
  const fs::path path = folder_ / "span.264";
  ASSERT_EQ(down.StartDownByTime(&file, CString(path.wstring().c_str()), 10000, 20000), 1);
  ASSERT_TRUE(qt::PumpUntil([&] { return HasPlayCode(PLAY_MSG_DOWN_FINISHED); }));
  double percent = 0;
  EXPECT_EQ(down.GetProgress(&percent), 0);
  EXPECT_GE(percent, 90.0);
  EXPECT_LE(percent, 100.0);
  EXPECT_EQ(down.Stop(), 0);
  EXPECT_GT(fs::file_size(path), 0u);
  EXPECT_LT(fs::file_size(path), static_cast<uintmax_t>(file.fileSize) / 10) << "ten seconds of ten minutes";
  EXPECT_EQ(down.GetProgress(&percent), 1) << "the playback went with the stop";
}

}  // namespace
