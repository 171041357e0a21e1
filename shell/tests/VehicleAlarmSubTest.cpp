#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DlgPaneEvent.h"
#include "GpsRecords.h"
#include "ShellTestSupport.h"
#include "SubVehiAlarm.h"
#include "SvrVersion.h"
#include "TrakonDlg.h"
#include "jobhive.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"

namespace {

// The blocks of the vehicle-alarm subscription: the event pane keeps the
// transparent data of known devices, and their device notices only from a
// version-2 server; the rest is freed.
TEST(VehicleAlarmSub, TheEventPaneKeepsTheBlocksItShows) {
  shelltest::UseTestFolders();
  shelltest::CBareMainWindow main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  CDlgPaneEvent pane;
  ASSERT_TRUE(pane.Create(CDlgPaneEvent::IDD, &main));
  qt::FleetVehicle wanted;
  wanted.idno = "SUB-7001";
  qt::AddFleetVehicle("Sub", wanted);
  struct Case {
    WPARAM code;
    size_t size;
    int version;
    const char* idno;
    bool kept;
  };
  const Case cases[] = {
      {VASUB_DEV_TRAN, 1180, 1, "SUB-7001", true},    {VASUB_DEV_TRAN, 1180, 1, "UNKNOWN", false},
      {VASUB_EVENT_NOTICE, 748, 2, "SUB-7001", true}, {VASUB_EVENT_NOTICE, 748, 2, "UNKNOWN", false},
      {VASUB_EVENT_NOTICE, 748, 1, "SUB-7001", false}, {VASUB_VEHICLE_INFO, 724, 2, "", false},
      {VASUB_ALARM, 748, 2, "", false},
  };
  const int previousVersion = CSvrVersion::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CSvrVersion::Set(c.version);
    const int before = pane.GetDevDataCount();
    char* block = new char[c.size]();
    std::strcpy(block, c.idno);
    main.SendMessage(WM_VEHICLE_ALARM_SUB, c.code, reinterpret_cast<LPARAM>(block));
    EXPECT_EQ(pane.GetDevDataCount(), before + (c.kept ? 1 : 0));
  }
  CSvrVersion::Set(previousVersion);
  pane.DestroyWindow();
  main.DestroyWindow();
  qt::PumpUntilIdle();
}

class AlarmIntake : public shelltest::CBareMainWindow {
 public:
  std::vector<int16_t> types;

 protected:
  void DoAlarmAction(int, const _GPSVehicleAlarm* alarm) override { types.push_back(alarm->sAlarmType); }
};

// The intake copies the record at once and handles it on the UI thread; a
// record the server marked as handled is left alone.
TEST(VehicleAlarmSub, TheIntakeLeavesHandledAlarmsAlone) {
  shelltest::UseTestFolders();
  AlarmIntake main;
  ASSERT_TRUE(main.Create(CTrakonDlg::IDD));
  JOBHIVE_InitialzieMainThreadJobHive(main.GetSafeHwnd());
  _GPSVehicleAlarm alarm{};
  memset(alarm.szDevIDNO, '7', sizeof(alarm.szDevIDNO));
  alarm.sAlarmType = 52;
  main.AddAlarm(&alarm);
  alarm.sAlarmType = 53;
  alarm.ucHandleFlags = 1;
  main.AddAlarm(&alarm);
  alarm.sAlarmType = 54;
  alarm.ucHandleFlags = 0;
  main.AddAlarm(&alarm);
  alarm.sAlarmType = 0;
  // The modal loop's idle message runs the main thread's tasks.
  constexpr UINT kKickIdle = 0x036A;
  main.SendMessage(kKickIdle, 0, 0);
  EXPECT_EQ(main.types, (std::vector<int16_t>{52, 54}));
  main.DestroyWindow();
  qt::PumpUntilIdle();
}

}  // namespace
