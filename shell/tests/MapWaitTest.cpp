// The wait for the main map at the end of start-up: the map, the navigation
// pane's mode buttons and the device tree stay disabled under the waiting
// window until the tree has loaded and the map reports it has loaded, or
// until the 15-second time-out.
#include <gtest/gtest.h>

#include "DlgMain.h"
#include "DlgPaneDev.h"
#include "DlgPaneMap.h"
#include "DlgPaneNav.h"
#include "DlgWaiting.h"
#include "ShellTestSupport.h"
#include "TrakonDlg.h"
#include "jobhive.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "vuzedar_testhook.h"

namespace {

class CMapWaitMainWindow : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    JOBHIVE_InitialzieMainThreadJobHive(GetSafeHwnd());
    CreatePanes();
    EnableMapControls(FALSE);
    StartMainTimers();
    return TRUE;
  }
};

struct MapWaitCase {
  const char* name;
  bool treeLoaded;
  bool mapLoaded;
  int secondsToEnd;
};

class MapWaitTest : public ::testing::TestWithParam<MapWaitCase> {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    CDlgWaiting::Start();
    // The status bar counts the fleet on the worker pool as the clock moves.
    JOBHIVE_InitialzieWorkThreadJobHive(1);
    vuzhook::SetResult("MAP_IsLoadComplete", GetParam().mapLoaded ? 0 : 1);
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    qt::PumpUntilIdle();
    ASSERT_NE(main_.GetMainMapPane(), nullptr);
    ASSERT_NE(CDlgPaneDev::GetInstance(), nullptr);
    if (GetParam().treeLoaded) CDlgPaneDev::GetInstance()->LoadDevInfo();
  }
  void TearDown() override {
    vuzhook::ClearResults();
    // Counts still on their way reach the bar before it goes.
    JOBHIVE_UninitialzieWorkThreadJobHive(-1);
    qt::PumpUntilIdle();
    main_.DestroyWindow();
    JOBHIVE_UninitialzieMainThreadJobHive();
    qt::PumpUntilIdle();
    CDlgWaiting::Shutdown();
  }

  void AdvanceSeconds(int seconds) {
    for (int second = 0; second < seconds; ++second) {
      clock_.Advance(1000);
      qt::PumpUntilIdle();
    }
  }
  // The map, the three mode buttons and the tree, all enabled.
  bool ControlsEnabled() {
    bool enabled = main_.GetMainMapPane()->IsWindowEnabled() != FALSE;
    for (int button : {1004, 1005, 1006}) {
      enabled = enabled && main_.GetPaneNav()->GetDlgItem(button)->IsWindowEnabled();
    }
    return enabled && CDlgPaneDev::GetInstance()->GetTree().IsWindowEnabled();
  }
  // The waiting window is asked to show (its own thread shows it).
  static bool WaitingShown() { return CDlgWaiting::GetInstance()->GetShowCount() > 0; }

  qt::ManualClock clock_;
  CMapWaitMainWindow main_;
};

TEST_P(MapWaitTest, ControlsComeBackWhenTreeAndMapAreReadyOrAtTheTimeOut) {
  const MapWaitCase& wait = GetParam();
  EXPECT_FALSE(ControlsEnabled());
  EXPECT_TRUE(WaitingShown());
  AdvanceSeconds(wait.secondsToEnd - 1);
  EXPECT_FALSE(ControlsEnabled()) << "still waiting one second before the end";
  EXPECT_TRUE(WaitingShown());
  AdvanceSeconds(1);
  EXPECT_TRUE(ControlsEnabled()) << "the wait has ended";
  EXPECT_FALSE(WaitingShown());
  // The wait ends once: the controls a pane later disables stay so.
  main_.GetMainMapPane()->EnableWindow(FALSE);
  AdvanceSeconds(16);
  EXPECT_FALSE(main_.GetMainMapPane()->IsWindowEnabled());
}

INSTANTIATE_TEST_SUITE_P(StartUp, MapWaitTest,
                         ::testing::Values(MapWaitCase{"TreeAndMapReady", true, true, 1},
                                           MapWaitCase{"TreeNotLoaded", false, true, 15},
                                           MapWaitCase{"MapStillLoading", true, false, 15},
                                           MapWaitCase{"NeitherReady", false, false, 15}),
                         [](const ::testing::TestParamInfo<MapWaitCase>& info) { return info.param.name; });

}  // namespace
