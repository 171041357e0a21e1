#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "ShellTestSupport.h"
#include "TimerManager.h"
#include "TrakonDlg.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

using shelltest::CBareMainWindow;

// A window that only receives: the recording timer's callbacks post to it.
class RecordTimerCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(target_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  }
  void TearDown() override {
    target_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  std::vector<MSG> Take(UINT message) {
    std::vector<MSG> taken;
    MSG msg;
    while (PeekMessageW(&msg, target_.GetSafeHwnd(), message, message, PM_REMOVE)) taken.push_back(msg);
    return taken;
  }
  CWnd target_;
};

// Device, channel and duration reach the main window whole, a device id of
// more than 16 bits too.
TEST_F(RecordTimerCallbacks, ARecordingLimitPostsTheWholeDeviceIdChannelAndDuration) {
  struct Case {
    const char* key;
    int duration;
    bool posted;
    int devId;
    int channel;
  };
  const Case cases[] = {
      {"12-3-1", 65000, true, 12, 3},
      {"70000-15-0", 1000, true, 70000, 15},
      {"garbage", 1000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CTrakonDlg::RecordLimitCallback(target_.GetSafeHwnd(), c.key, &c.duration);
    const std::vector<MSG> posted = Take(WM_RECORD_LIMIT);
    ASSERT_EQ(posted.size(), c.posted ? 1u : 0u);
    if (!c.posted) continue;
    const std::unique_ptr<RecordInfo> info(reinterpret_cast<RecordInfo*>(posted[0].wParam));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->nDevId, c.devId);
    EXPECT_EQ(info->nChannel, c.channel);
    EXPECT_EQ(info->nDuration, c.duration);
  }
}

TEST_F(RecordTimerCallbacks, OnlyOneIdleLogoutNoticeIsOnItsWay) {
  CTrakonDlg::IdleLogoutCallback(target_.GetSafeHwnd());
  CTrakonDlg::IdleLogoutCallback(target_.GetSafeHwnd());
  EXPECT_EQ(Take(WM_IDLE_LOGOUT).size(), 1u);
}

// The timer asks every second while the operator stays idle; one request
// waits for the main window at a time, and once handled the next may come.
TEST_F(RecordTimerCallbacks, OnlyOneVideoCloseRequestIsOnItsWay) {
  shelltest::UseTestFolders();
  CBareMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  CTrakonDlg::VideoAutoCloseCallback(target_.GetSafeHwnd());
  CTrakonDlg::VideoAutoCloseCallback(target_.GetSafeHwnd());
  EXPECT_EQ(Take(WM_VIDEO_AUTO_CLOSE).size(), 1u);
  main.SendMessage(WM_VIDEO_AUTO_CLOSE);
  CTrakonDlg::VideoAutoCloseCallback(target_.GetSafeHwnd());
  EXPECT_EQ(Take(WM_VIDEO_AUTO_CLOSE).size(), 1u);
  main.SendMessage(WM_VIDEO_AUTO_CLOSE);
  main.DestroyWindow();
}

std::vector<std::pair<std::string, int>> g_ended;

int CollectEnded(void*, const char* key, const int* duration) {
  g_ended.emplace_back(key, *duration);
  return 0;
}

TEST(RecordMessages, AStartedRecordingIsTimedWithTenMinutesToSpareAndReportedOnceFinished) {
  shelltest::UseTestFolders();
  qt::ManualClock clock;
  CBareMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  CTimerManager* timer = CTimerManager::GetInstance();
  timer->SetRecordLimitCB(&CollectEnded, nullptr);
  const CStringA key = CTimerManager::MakeKey(7, 0, CConfigSelvoINI::GetInstance()->GetDragMainStream());
  const CTimerManager::IdleLimits noIdle{0, 0};

  main.SendMessage(WM_RECORD_STARTED, reinterpret_cast<WPARAM>(new RecordInfo{7, 0, 60000}));
  EXPECT_TRUE(timer->HasRecord(key));
  clock.Advance(659999);
  timer->OnTick(GetTickCount(), noIdle, 0);
  EXPECT_TRUE(g_ended.empty());
  clock.Advance(1);
  timer->OnTick(GetTickCount(), noIdle, 0);
  EXPECT_EQ(g_ended, (std::vector<std::pair<std::string, int>>{{key.GetString(), 660000}}));

  g_ended.clear();
  main.SendMessage(WM_RECORD_STARTED, reinterpret_cast<WPARAM>(new RecordInfo{7, 0, 60000}));
  clock.Advance(5000);
  main.SendMessage(WM_RECORD_FINISHED, reinterpret_cast<WPARAM>(new RecordInfo{7, 0, 5000}));
  timer->OnTick(GetTickCount(), noIdle, 0);
  EXPECT_EQ(g_ended, (std::vector<std::pair<std::string, int>>{{key.GetString(), 5000}}))
      << "reported with the recording's real length";
  timer->SetRecordLimitCB(nullptr, nullptr);
  main.DestroyWindow();
}

}  // namespace
