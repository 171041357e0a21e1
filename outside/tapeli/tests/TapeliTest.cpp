#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "SceneEncoder.h"
#include "StreamHeader.h"
#include "qt/Pump.h"
#include "tapeli.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

struct Messages {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::pair<int, int>> codes;
  std::vector<LocalRecFileRecord> found;
  bool finished = false;
};

void OnRecMsg(int code, int param, void* user) {
  auto* m = static_cast<Messages*>(user);
  std::lock_guard guard(m->lock);
  m->codes.emplace_back(code, param);
  m->changed.notify_all();
}

void OnSearchData(const LocalRecFileRecord* record, void* user) {
  auto* m = static_cast<Messages*>(user);
  std::lock_guard guard(m->lock);
  m->found.push_back(*record);
}

void OnSearchMsg(int, int, void* user) {
  auto* m = static_cast<Messages*>(user);
  std::lock_guard guard(m->lock);
  m->finished = true;
  m->changed.notify_all();
}

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

class TapeliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("tapeli-" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    setenv("QORVI_STORAGE_ROOT", root_.c_str(), 1);
    TAPELI_Initialize(nullptr, L"\\lumbo\\admin_127.0.0.1\\", 0, 0, 0);
    qorvisim::SceneRequest request;
    request.plate = "A12345";
    request.width = 96;
    request.height = 64;
    request.frames = 50;
    request.gop = 25;
    std::string error;
    clip_ = qorvisim::EncodeScene(request, &error);
    ASSERT_TRUE(clip_) << error;
  }
  void TearDown() override {
    TAPELI_UnInitialize();
    std::filesystem::remove_all(root_);
  }

  // Records the clip once (two seconds) and returns the file name.
  std::wstring Record(const char* format) {
    int handle = 0;
    TAPELI_OpenRecHandle(L"10001", 1, 2, 0, &handle, 0);
    EXPECT_NE(handle, 0);
    TAPELI_SetRecMsgCB(handle, &messages_, &OnRecMsg);
    if (format) {
      EXPECT_EQ(TAPELI_SetOutputFormat(handle, format), 0);
    }
    const auto header = mediawire::MakeStreamHeader(mediawire::kVideoH264, 96, 64, 25, mediawire::kAudioG711A);
    TAPELI_InputRecData(handle, reinterpret_cast<const char*>(&header), sizeof(header), 1, 0, 0);
    for (size_t i = 0; i < clip_->video.size(); ++i) {
      const auto& frame = clip_->video[i];
      EXPECT_EQ(TAPELI_InputRecData(handle, frame.data.data(), int(frame.data.size()),
                                    frame.key ? 0x63643000 : 0x63643100, int(i * 40), 98),
                0);
      TAPELI_InputRecData(handle, clip_->audio[i].data(), int(clip_->audio[i].size()), 0x63643200, int(i * 40), 6);
    }
    TAPELI_StopRec(handle);
    wchar_t name[260] = {};
    EXPECT_EQ(TAPELI_GetFileName(handle, name), 0);
    TAPELI_SetRecMsgCB(handle, nullptr, nullptr);
    EXPECT_EQ(TAPELI_CloseRecHandle(handle), 0);
    return name;
  }

  // Every file the library finds for IDNO 10001 on the day.
  void Search(int channel, const SYSTEMTIME& day, Messages* found) {
    int handle = 0;
    ASSERT_EQ(TAPELI_OpenSearchHandle(&handle), 0);
    TAPELI_SetSearchMsgCB(handle, found, &OnSearchMsg);
    TAPELI_SetSearchDataCB(handle, found, &OnSearchData);
    ASSERT_EQ(TAPELI_StartSearch(handle, L"10001", channel, -1, day.wYear, day.wMonth, day.wDay, 0, 86399), 0);
    {
      std::unique_lock guard(found->lock);
      ASSERT_TRUE(found->changed.wait_for(guard, std::chrono::seconds(20), [&] { return found->finished; }));
    }
    TAPELI_StopSearch(handle);
    TAPELI_CloseSearchHandle(handle);
  }

  std::filesystem::path root_;
  std::shared_ptr<const qorvisim::SceneClip> clip_;
  Messages messages_;
};

TEST_F(TapeliTest, RecordingOpensInFfmpegWithItsCodecAndDuration) {
  for (const char* format : {static_cast<const char*>(nullptr), ".mkv", ".avi"}) {
    const std::wstring name = Record(format);
    ASSERT_FALSE(name.empty());
    const std::string path(name.begin(), name.end());
    EXPECT_EQ(path.rfind(root_.string(), 0), 0u) << path;
    EXPECT_NE(path.find("/c/lumbo/admin_127.0.0.1/10001/"), std::string::npos) << path;
    AVFormatContext* input = nullptr;
    ASSERT_EQ(avformat_open_input(&input, path.c_str(), nullptr, nullptr), 0) << path;
    ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
    ASSERT_EQ(input->nb_streams, 2u) << "pictures and sound";
    EXPECT_EQ(input->streams[0]->codecpar->codec_id, AV_CODEC_ID_H264);
    EXPECT_EQ(input->streams[0]->codecpar->width, 96);
    EXPECT_EQ(input->streams[1]->codecpar->codec_id, format ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_AAC) << path;
    EXPECT_EQ(input->streams[1]->codecpar->sample_rate, 8000);
    double soundEnd = 0;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) == 0) {
      if (packet->stream_index == 1) {
        soundEnd = std::max(soundEnd, double(packet->pts + packet->duration) * av_q2d(input->streams[1]->time_base));
      }
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    EXPECT_NEAR(soundEnd, 2.0, 0.2) << "two seconds of sound: " << path;
    EXPECT_NEAR(double(input->duration) / AV_TIME_BASE, 2.0, 0.15) << path;
    avformat_close_input(&input);
  }
  std::lock_guard guard(messages_.lock);
  ASSERT_GE(messages_.codes.size(), 4u);
  EXPECT_EQ(messages_.codes[0], std::make_pair(TAPELI_MSG_FILE_OPEN, 1));
  EXPECT_EQ(messages_.codes[1], std::make_pair(TAPELI_MSG_RECORDING, 0));
  EXPECT_NE(std::find(messages_.codes.begin(), messages_.codes.end(), std::make_pair(TAPELI_MSG_FILE_CLOSED, 1)),
            messages_.codes.end());
}

TEST_F(TapeliTest, SearchFindsTheRecordingOfItsChannelAndDay) {
  const std::wstring name = Record(nullptr);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  struct Case {
    int channel;
    size_t expected;
  } cases[] = {{2, 1}, {-1, 1}, {3, 0}};
  for (const auto& c : cases) {
    Messages found;
    ASSERT_NO_FATAL_FAILURE(Search(c.channel, now, &found));
    ASSERT_EQ(found.found.size(), c.expected) << c.channel;
    if (c.expected) {
      EXPECT_EQ(Narrow(found.found[0].path), std::string(name.begin(), name.end()));
      EXPECT_EQ(found.found[0].channel, 2);
      EXPECT_GT(found.found[0].fileSize, 0);
      const SYSTEMTIME& b = found.found[0].begin;
      const SYSTEMTIME& e = found.found[0].end;
      EXPECT_GE((e.wHour * 3600 + e.wMinute * 60 + e.wSecond) - (b.wHour * 3600 + b.wMinute * 60 + b.wSecond), 1);
    }
  }
}

// Downloads lie in "<name>(<IDNO>)/<day>/" folders of the download folder,
// named by the server ("CH<n>_<HHMMSS>") or by the downloaded span.
TEST_F(TapeliTest, SearchFindsTheDownloadsOfTheDevice) {
  namespace fs = std::filesystem;
  const fs::path downloads = root_ / "downloads";
  const fs::path day = downloads / "A12345(10001)" / "2026-03-05";
  const fs::path other = downloads / "B1(100011)" / "2026-03-05";
  fs::create_directories(day);
  fs::create_directories(other);
  const auto writeClip = [&](const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& frame : clip_->video) out.write(frame.data.data(), std::streamsize(frame.data.size()));
  };
  writeClip(day / "CH2_010203.264");
  writeClip(day / "CH01_20260305-020000_20260305-020100_0.grec");
  writeClip(day / "CH2_010203.jpg");
  writeClip(day / "CH2_250000.264");
  writeClip(other / "CH1_010000.264");
  TAPELI_SetDownloadFolder((downloads.wstring() + L"/").c_str());
  SYSTEMTIME date{};
  date.wYear = 2026;
  date.wMonth = 3;
  date.wDay = 5;
  Messages found;
  ASSERT_NO_FATAL_FAILURE(Search(-1, date, &found));
  TAPELI_SetDownloadFolder(nullptr);
  struct Expected {
    const char* name;
    int channel, hour, minute, second;
  } expected[] = {{"CH01_20260305-020000_20260305-020100_0.grec", 0, 2, 0, 0}, {"CH2_010203.264", 1, 1, 2, 3}};
  ASSERT_EQ(found.found.size(), std::size(expected)) << "recordings of this device only, with a time of day";
  for (size_t i = 0; i < std::size(expected); ++i) {
    const LocalRecFileRecord& record = found.found[i];
    EXPECT_EQ(Narrow(record.path), (day / expected[i].name).string());
    EXPECT_EQ(record.channel, expected[i].channel) << i;
    EXPECT_EQ(record.begin.wYear, 2026) << i;
    EXPECT_EQ(record.begin.wDay, 5) << i;
    const int begin = record.begin.wHour * 3600 + record.begin.wMinute * 60 + record.begin.wSecond;
    EXPECT_EQ(begin, expected[i].hour * 3600 + expected[i].minute * 60 + expected[i].second) << i;
    const int end = record.end.wHour * 3600 + record.end.wMinute * 60 + record.end.wSecond;
    EXPECT_EQ(end - begin, 2) << i << ": 50 pictures of a bare stream";
  }
}

TEST_F(TapeliTest, UnsafeDeviceNamesAndUnknownHandlesAreRefused) {
  int handle = 7;
  EXPECT_NE(TAPELI_OpenRecHandle(L"../etc", 1, 0, 0, &handle, 0), 0);
  EXPECT_EQ(handle, 0);
  EXPECT_NE(TAPELI_OpenRecHandle(L"a/b", 1, 0, 0, &handle, 0), 0);
  EXPECT_NE(TAPELI_InputRecData(999, "x", 1, 0x63643000, 0, 0), 0);
  EXPECT_NE(TAPELI_SetOutputFormat(999, ".mp4"), 0);
  wchar_t name[260];
  EXPECT_NE(TAPELI_GetFileName(999, name), 0);
}

UINT g_shownMinutes = 0;

// WM_APP: type the minutes and confirm; WM_APP + 1: note the minutes shown and cancel.
LRESULT CALLBACK AnswerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = FindWindowW(nullptr, L"录像设置");
  if (message == WM_APP) {
    SetDlgItemInt(dialog, 1001, static_cast<UINT>(wParam), FALSE);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (message == WM_APP + 1) {
    g_shownMinutes = GetDlgItemInt(dialog, 1001, nullptr, FALSE);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(TapeliTest, ManageRecDialogChangesTheSplitting) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = AnswerProc;
  wc.lpszClassName = L"TapeliAnswer";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, L"TapeliAnswer", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  PostMessageW(owner, WM_APP, 5, 0);
  int reserved = 0;
  EXPECT_EQ(TAPELI_ManageRec(owner, &reserved), 0);
  PostMessageW(owner, WM_APP + 1, 0, 0);
  EXPECT_EQ(TAPELI_ManageRec(owner, &reserved), 1);
  EXPECT_EQ(g_shownMinutes, 5u);
  DestroyWindow(owner);
  qt::PumpUntilIdle();
}

}  // namespace
