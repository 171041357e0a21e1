// Local recordings of live channels: the sim's media server streams, the
// recording library writes the files.
#include <gtest/gtest.h>

#include <fstream>

#include "ConfigSelvoINI.h"
#include "PVDataRecv.h"
#include "RecordRecvFixture.h"
#include "TimerManager.h"
#include "TrakonDlg.h"
#include "VideoDataRecv.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using recordtest::PumpUntil;
using recordtest::Viewer;

// The width of the first video stream of a written file, -1 when it does not open.
int VideoWidth(const CString& file) {
  const std::string path = CStringA(file).GetString();
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) != 0) return -1;
  int width = -1;
  if (avformat_find_stream_info(input, nullptr) >= 0) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
      if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) width = input->streams[i]->codecpar->width;
    }
  }
  avformat_close_input(&input);
  return width;
}

class VideoRecordTest : public recordtest::RecordRecvFixture {
 protected:
  CVideoRecord& Records() { return *CVideoRecord::GetInstance(); }
  CVideoDataRecv& Recv() { return *CVideoDataRecv::GetInstance(); }

  // Records from a folder that cannot be made: a file stands in its place.
  void BlockRecordFolder() {
    std::filesystem::create_directories(scene_.Root() / "c");
    std::ofstream(scene_.Root() / "c" / "blocked") << "x";
    TAPELI_Initialize(nullptr, L"\\blocked\\", 0, 0, 0);
  }
};

// A recording opens the channel's stream for itself or joins the stream a
// viewer has open; either way its file starts from the stream header, the
// event pane learns how the library took it, and stopping leaves the stream
// to the viewer or closes it.
TEST_F(VideoRecordTest, ARecordingFeedsItsStreamToTheLibrary) {
  const struct {
    const char* what;
    bool joinsViewer;
    bool blocked;
    int alarm;
    const wchar_t* text;
    int writing;
  } cases[] = {
      {"alone", false, false, 0, L"Recording started", 1},
      {"joining a viewer", true, false, 0, L"Recording started", 1},
      {"into a folder that cannot be made", false, true, 1, L"Recording failed", 0},
  };
  std::vector<CVehicleBase*> vans;
  for (size_t i = 0; i < std::size(cases); ++i) vans.push_back(AddVan("rec van"));
  StartServer(vans);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    const int id = vans[i]->GetId();
    if (c.blocked) BlockRecordFolder();
    Viewer viewer;
    if (c.joinsViewer) {
      Recv().StartReal(id, 0, 1, &viewer);
      ASSERT_TRUE(viewer.WaitFrames(10));
    }
    const int rows = scene_.Events()->GetRowCount();
    Records().StartRecord(id, 0, 0, 0, -1);
    EXPECT_EQ(Records().IsRecording(id, 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return scene_.Events()->GetRowCount() > rows; }));
    const _tagEventInfo row = scene_.Events()->GetRow(0);
    EXPECT_EQ(row.nType, 104);
    EXPECT_EQ(row.nAlarm, c.alarm);
    EXPECT_EQ(row.strText, L"rec van(" + vans[i]->GetChannelName(0) + L"):" + c.text);
    EXPECT_EQ(Records().IsRecordWriting(id, 0), c.writing);
    EXPECT_EQ(scene_.Server()->OpenStreams(), 1);

    const CString file = Records().GetRecordFileName(id, 0);
    EXPECT_EQ(file.IsEmpty(), c.blocked);
    if (!c.blocked) std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Records().StopRecord(id, 0);
    EXPECT_EQ(Records().IsRecording(id, 0), 0);
    EXPECT_EQ(Recv().FindRecv(id, 0, 1) != nullptr, c.joinsViewer);
    if (c.joinsViewer) Recv().StopReal(id, 0, 1, &viewer);
    EXPECT_TRUE(PumpUntil([&] { return scene_.Server()->OpenStreams() == 0; }));
    if (!c.blocked) {
      EXPECT_EQ(VideoWidth(file), recordtest::kSubWidth) << CStringA(file).GetString();
    }
    TAPELI_Initialize(nullptr, L"\\lumbo\\records\\", 0, 0, 0);
  }
}

// One recording per channel whatever the stream; only a sub-stream
// recording tells its file; a vehicle that does not exist records nothing.
TEST_F(VideoRecordTest, AChannelRecordsOnceAndTellsOnlyItsSubStreamFile) {
  CVehicleBase* van = AddVan("main van");
  StartServer({van});
  const int id = van->GetId();
  Records().StartRecord(id, 1, 1, 0, -1);
  Records().StartRecord(id, 1, 0, 0, -1);
  EXPECT_EQ(Records().IsRecording(id, 1), 1);
  EXPECT_NE(Recv().FindRecv(id, 1, 0), nullptr);
  EXPECT_EQ(Recv().FindRecv(id, 1, 1), nullptr) << "the second start did nothing";
  ASSERT_TRUE(PumpUntil([&] { return Records().GetRecordState(id, 1) == 1 && scene_.Server()->OpenStreams() == 1; }));
  EXPECT_TRUE(Records().GetRecordFileName(id, 1).IsEmpty());
  Records().StopRecord(id, 1);
  EXPECT_EQ(Recv().FindRecv(id, 1, 0), nullptr);

  const int nobody = qt::NextFleetId();
  Records().StartRecord(nobody, 0, 0, 0, -1);
  EXPECT_EQ(Records().IsRecording(nobody, 0), 0);
}

// The main window's handling of the recording messages, without its start-up.
class CRecordingMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

std::vector<std::pair<std::string, int>> g_ended;

int CollectEnded(void*, const char* key, const int* duration) {
  g_ended.emplace_back(key, *duration);
  return 0;
}

// A recording stopped by hand ends its timer at once with its real length,
// instead of running on to its planned end and announcing a stop then.
TEST_F(VideoRecordTest, AManualStopEndsTheRecordingsTimer) {
  CRecordingMainWindow mainWindow;
  ASSERT_TRUE(mainWindow.Create(CTrakonDlg::IDD));
  CTimerManager* timer = CTimerManager::GetInstance();
  timer->SetRecordLimitCB(&CollectEnded, nullptr);
  g_ended.clear();
  CVehicleBase* van = AddVan("timed van");
  StartServer({van});
  const CStringA key = CTimerManager::MakeKey(van->GetId(), 0, CConfigSelvoINI::GetInstance()->GetDragMainStream());
  Records().StartRecord(van->GetId(), 0, 0, 0, -1);
  ASSERT_TRUE(PumpUntil([&] { return timer->HasRecord(key) != FALSE; }));
  Records().StopRecord(van->GetId(), 0);
  qt::PumpUntilIdle();
  timer->OnTick(GetTickCount(), CTimerManager::IdleLimits{0, 0}, 0);
  ASSERT_EQ(g_ended.size(), 1u);
  EXPECT_EQ(g_ended[0].first, key.GetString());
  EXPECT_LT(g_ended[0].second, 600000) << "the real length, not the planned one";
  timer->SetRecordLimitCB(nullptr, nullptr);
  mainWindow.DestroyWindow();
}

}  // namespace
