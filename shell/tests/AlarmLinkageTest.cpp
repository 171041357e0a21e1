#include <gtest/gtest.h>
#include <mmsystem.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "DevActionInfo.h"
#include "DlgPaneEvent.h"
#include "FactoryVehicle.h"
#include "GpsRecords.h"
#include "MgrConfig.h"
#include "ShellTestSupport.h"
#include "TrakonDlg.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

constexpr uint32_t kSoundMs = 200;

// 8-bit mono PCM at 8000 Hz, kSoundMs long, written where the program looks
// for it.
void WriteWave(const CString& folder, const CString& name) {
  std::vector<uint8_t> bytes{'R', 'I', 'F', 'F'};
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  const uint32_t data = 8 * kSoundMs;
  put(36 + data, 4);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(8000, 4);
  put(8000, 4);
  put(1, 2);
  put(8, 2);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  bytes.insert(bytes.end(), data, 128);
  ::CreateDirectoryW(folder, nullptr);
  const HANDLE file =
      ::CreateFileW(folder + name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

// The main window with an alarm plug-in that answers from `action`, and a
// count of the sounds that ended by themselves.
class LinkingMainWindow : public shelltest::CBareMainWindow {
 public:
  bool served = false;
  DevActionInfo action = {};
  std::vector<int> askedTypes;
  int soundsEnded = 0;

 protected:
  BOOL GetPluginDevAction(const _GPSVehicleAlarm*, DevActionInfo* info) override {
    askedTypes.push_back(info->nAlarmType);
    if (!served) return FALSE;
    const int vehicle = info->nVehicleId;
    const int type = info->nAlarmType;
    *info = action;
    info->nVehicleId = vehicle;
    info->nAlarmType = type;
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == MM_MCINOTIFY && wParam == MCI_NOTIFY_SUCCESSFUL) ++soundsEnded;
    return CTrakonDlg::WindowProc(message, wParam, lParam);
  }
};

class AlarmLinkageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    setenv("QORVI_SOUND_DEVICE", "none", 1);
    CMgrConfig::GetInstance()->InitFolders(1, L"linkage", L"127.0.0.1");
    soundFolder_ = CMgrConfig::GetInstance()->GetAlarmWavFolder();
    WriteWave(soundFolder_, L"linktest.wav");
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    ASSERT_TRUE(events_.Create(CDlgPaneEvent::IDD, &main_));
    vehicle_ = LinkVehicle();
  }
  // One vehicle for every test, kept in the registry.
  static CVehicleBase* LinkVehicle() {
    static CVehicleBase* const vehicle = [] {
      _GPSVehicleInfo info = {};
      info.nID = 4711;
      strncpy(info.szIDNO, "LINK-1", sizeof(info.szIDNO) - 1);
      info.nDevType = 1;
      CVehicleBase* made = CFactoryVehicle::Create(1);
      made->SetVehicleInfo(&info);
      made->SetIdno("LINK-1");
      CVMgrVehicle::GetInstance()->AddVehicle(made);
      return made;
    }();
    return vehicle;
  }
  void TearDown() override {
    events_.ClearVehiRunning();
    events_.DestroyWindow();
    main_.DestroyWindow();
    qt::PumpUntilIdle();
    ::DeleteFileW(soundFolder_ + L"linktest.wav");
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  }
  static _GPSVehicleAlarm Notice(int16_t type, int16_t subType = 0) {
    _GPSVehicleAlarm record{};
    strncpy(record.szDevIDNO, "LINK-1", sizeof(record.szDevIDNO) - 1);
    record.sAlarmType = type;
    record.sAlarmInfo = subType;
    return record;
  }
  // Lets the sounds run out: each ends after kSoundMs.
  void PlayOut() {
    for (int i = 0; i < 8; ++i) {
      clock_.Advance(kSoundMs);
      qt::PumpUntilIdle();
    }
  }

  qt::ManualClock clock_;
  CString soundFolder_;
  LinkingMainWindow main_;
  CDlgPaneEvent events_;
  CVehicleBase* vehicle_ = nullptr;
};

// The plug-in's answer decides: its linkage must be on and the time of day
// inside its window; the user's rights decide the sound and the monitoring.
TEST_F(AlarmLinkageTest, AnOnlineChangeRunsTheSoundAndMonitoringThePlugInAsksFor) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  const int second = (now.wHour * 60 + now.wMinute) * 60 + now.wSecond;
  const int later = (second + 3600) % 86400;
  struct Case {
    const char* what;
    bool served;
    int enable;
    int begin;
    int end;
    uint8_t switches;
    const char* rights;
    bool monitored;
    int sounds;
  };
  const uint8_t both = AlarmLinkSettings::LINK_SOUND | AlarmLinkSettings::LINK_MONITOR;
  const Case cases[] = {
      {"no plug-in serves the alarm", false, 1, 0, 86399, both, "613,622", false, 0},
      {"sound and monitoring, whole day", true, 1, 0, 86399, both, "613,622", true, 2},
      {"the window is this very second", true, 1, second, second, both, "613,622", true, 2},
      {"outside the window", true, 1, later, later, both, "613,622", false, 0},
      {"linkage off", true, 0, 0, 86399, both, "613,622", false, 0},
      {"without the map right", true, 1, 0, 86399, both, "622", false, 2},
      {"without the audio right", true, 1, 0, 86399, both, "613", true, 0},
      {"only the sound switch", true, 1, 0, 86399, AlarmLinkSettings::LINK_SOUND, "613,622", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserPrivilegeManger::GetInstance()->SetPrivilege(1, c.rights);
    events_.ClearVehiRunning();
    main_.served = c.served;
    main_.action = {};
    main_.action.nEnable = c.enable;
    main_.action.nBeginSecond = c.begin;
    main_.action.nEndSecond = c.end;
    main_.action.Settings.ucSwitches = c.switches;
    main_.action.Settings.nSoundCount = 2;
    strcpy(main_.action.Settings.szSoundFile, "linktest.wav");
    main_.soundsEnded = 0;
    const _GPSVehicleAlarm record = Notice(67);
    main_.LinkOnlineChange(vehicle_, &record);
    PlayOut();
    EXPECT_EQ(events_.IsMonitored(4711), c.monitored);
    EXPECT_EQ(main_.soundsEnded, c.sounds);
  }
}

TEST_F(AlarmLinkageTest, ThePlugInIsAskedForTheTypeOrTheSubTypeOf113) {
  main_.askedTypes.clear();
  for (const _GPSVehicleAlarm& record : {Notice(17), Notice(67), Notice(113, 42)}) {
    DevActionInfo info = {};
    EXPECT_EQ(main_.CheckAlarmLinkTime(4711, &record, &info), 0) << "no plug-in, no linkage";
    EXPECT_EQ(info.nVehicleId, 4711);
  }
  EXPECT_EQ(main_.askedTypes, (std::vector<int>{17, 67, 42}));
}

// A sound plays its count in a row; a new one replaces it with its own
// count, and the stopped one is not repeated.
TEST_F(AlarmLinkageTest, ASoundPlaysItsCountAndANewOneTakesOver) {
  const CString sound = soundFolder_ + L"linktest.wav";
  main_.PlayAlarmSound(sound, 3);
  PlayOut();
  EXPECT_EQ(main_.soundsEnded, 3);

  main_.soundsEnded = 0;
  main_.PlayAlarmSound(sound, 3);
  clock_.Advance(kSoundMs / 2);
  qt::PumpUntilIdle();
  main_.PlayAlarmSound(sound, 1);
  PlayOut();
  EXPECT_EQ(main_.soundsEnded, 1);

  main_.soundsEnded = 0;
  main_.PlayAlarmSound(sound, 0);
  PlayOut();
  EXPECT_EQ(main_.soundsEnded, 0);
}

}  // namespace
