#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "DlgPaneEvent.h"
#include "ShellTestSupport.h"
#include "SnapshotPictureInfo.h"
#include "SnapshotQueue.h"
#include "TrakonDlg.h"
#include "qt/Pump.h"

namespace {

// The main window's snapshot results against a live event pane. The download
// window never gets to start its object: every result here ends the
// snapshot before the queue is pumped, which takes the window away.
class SnapshotResults : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    ASSERT_TRUE(pane_.Create(CDlgPaneEvent::IDD, &main_));
    rowsBefore_ = pane_.GetRowCount();
  }
  void TearDown() override {
    pane_.DestroyWindow();
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  // The system events written since the start, oldest first: their alarm flags.
  std::vector<int> EventAlarmFlags() {
    std::vector<int> flags;
    for (int n = pane_.GetRowCount() - rowsBefore_ - 1; n >= 0; --n) flags.push_back(pane_.GetRow(n).nAlarm);
    return flags;
  }
  std::wstring Picture(int n) {
    const SnapshotPictureInfo* picture = pane_.GetSnapshot(n);
    return picture != nullptr ? picture->szFile : L"<none>";
  }

  shelltest::CBareMainWindow main_;
  CDlgPaneEvent pane_;
  int rowsBefore_ = 0;
};

TEST_F(SnapshotResults, ASingleSnapshotReportsItsOutcomeOnce) {
  struct Case {
    int outcome;
    std::vector<int> events;  // running, then the outcome's row
    bool picture;
  };
  const Case cases[] = {{1, {0, 1}, false}, {3, {0, 0}, true}, {4, {0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    rowsBefore_ = pane_.GetRowCount();
    const int picturesBefore = pane_.GetSnapshotCount();
    ASSERT_TRUE(main_.StartDevSnapshot(12, 3));
    EXPECT_TRUE(main_.IsSnapshotBusy());
    main_.SendMessage(WM_SNAPSHOT_DONE, static_cast<WPARAM>(c.outcome), 0);
    EXPECT_FALSE(main_.IsSnapshotBusy());
    // A second result of the same snapshot changes nothing.
    main_.SendMessage(WM_SNAPSHOT_DONE, SNAPSHOT_FINISHED, 0);
    qt::PumpUntilIdle();
    EXPECT_EQ(EventAlarmFlags(), c.events);
    ASSERT_EQ(pane_.GetSnapshotCount(), picturesBefore + (c.picture ? 1 : 0));
    if (!c.picture) continue;
    const SnapshotPictureInfo* picture = pane_.GetSnapshot(0);
    EXPECT_EQ(picture->nDevId, 12);
    EXPECT_EQ(picture->nChannel, 3);
    EXPECT_EQ(picture->nSourceText, 33031);
    // The picture is the temporary file made for the snapshot.
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    EXPECT_EQ(std::wstring(picture->szFile).rfind(folder, 0), 0u) << picture->szFile;
    EXPECT_NE(GetFileAttributesW(picture->szFile), INVALID_FILE_ATTRIBUTES);
    DeleteFileW(picture->szFile);
  }
}

TEST_F(SnapshotResults, ASeriesHandsOverEachPictureAndEndsWithTheLast) {
  ASSERT_TRUE(main_.StartDevSnapshotMultiple(7, 2, 0, 60000, 10000, 0));
  const std::wstring first = L"/tmp/first.jpg";
  const std::wstring second = L"/tmp/second.jpg";
  // The first picture's notice names none.
  main_.SendMessage(WM_SNAPSHOT_MULTIPLE_RESULT, SNAPSHOT_PICTURE_READY, reinterpret_cast<LPARAM>(L""));
  main_.SendMessage(WM_SNAPSHOT_MULTIPLE_RESULT, SNAPSHOT_PICTURE_READY, reinterpret_cast<LPARAM>(first.c_str()));
  main_.SendMessage(WM_SNAPSHOT_MULTIPLE_RESULT, SNAPSHOT_PICTURE_READY, reinterpret_cast<LPARAM>(second.c_str()));
  EXPECT_TRUE(main_.IsSnapshotBusy());
  main_.SendMessage(WM_SNAPSHOT_MULTIPLE_RESULT, SNAPSHOT_FINISHED, 0);
  EXPECT_FALSE(main_.IsSnapshotBusy());
  qt::PumpUntilIdle();
  ASSERT_EQ(pane_.GetSnapshotCount(), 3);
  EXPECT_EQ(Picture(2), first);
  EXPECT_EQ(Picture(1), second);
  EXPECT_EQ(pane_.GetSnapshot(0)->nSourceText, 33115);
  EXPECT_EQ(pane_.GetSnapshot(0)->nDevId, 7);
  EXPECT_EQ(pane_.GetSnapshot(0)->nChannel, 2);
}

TEST_F(SnapshotResults, ALongPicturePathIsCutToTheRecord) {
  ASSERT_TRUE(main_.StartDevSnapshotMultiple(7, 2, 0, 60000, 10000, 0));
  const std::wstring path = L"/tmp/" + std::wstring(400, L'p') + L".jpg";
  main_.SendMessage(WM_SNAPSHOT_MULTIPLE_RESULT, SNAPSHOT_PICTURE_READY, reinterpret_cast<LPARAM>(path.c_str()));
  main_.SendMessage(WM_SNAPSHOT_MULTIPLE_RESULT, SNAPSHOT_FAILED, 0);
  qt::PumpUntilIdle();
  ASSERT_EQ(pane_.GetSnapshotCount(), 1);
  EXPECT_EQ(Picture(0), path.substr(0, MAX_PATH - 1));
  EXPECT_EQ(EventAlarmFlags(), (std::vector<int>{0, 0, 1}));
}

TEST_F(SnapshotResults, AResultWithoutARunningSnapshotIsIgnored) {
  main_.SendMessage(WM_SNAPSHOT_DONE, SNAPSHOT_FINISHED, 0);
  qt::PumpUntilIdle();
  EXPECT_TRUE(EventAlarmFlags().empty());
  EXPECT_EQ(pane_.GetSnapshotCount(), 0);
}

// The queue timer stops while its snapshot runs, however long that takes, and
// runs again once the snapshot has ended.
TEST_F(SnapshotResults, TheQueueTimerRestsWhileItsSnapshotRuns) {
  ClearSnapshotRequests();
  AddSnapshotRequest(12, 3, 1, 0);
  AddSnapshotRequest(13, 1, 1, 0);
  main_.SetTimer(TIMER_SNAPSHOT_QUEUE, 500, nullptr);
  main_.SendMessage(WM_TIMER, TIMER_SNAPSHOT_QUEUE, 0);
  EXPECT_TRUE(main_.IsSnapshotBusy());
  EXPECT_EQ(GetSnapshotRequestCount(), 1);
  EXPECT_FALSE(main_.KillTimer(TIMER_SNAPSHOT_QUEUE)) << "the start killed the timer";
  main_.SendMessage(WM_SNAPSHOT_DONE, SNAPSHOT_FAILED, 0);
  EXPECT_FALSE(main_.IsSnapshotBusy());
  EXPECT_TRUE(main_.KillTimer(TIMER_SNAPSHOT_QUEUE)) << "the end set it again";
  ClearSnapshotRequests();
}

}  // namespace
