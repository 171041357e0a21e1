/*
 * Runs alarms through the main window and checks what follows: sounds, monitoring, snapshots,
 * recording and the pane's alarm list. The fixture files a fake plug-in whose static fields serve
 * as a script: a test sets them, hands a record to main_, then reads the windows and the calls the
 * fake noted. Sounds run on a manual clock, while the daily linkage window is compared with the
 * real time of day. Two tests use a real plug-in library copied to a temporary folder instead.
 * Registry, rights and snapshot queue outlive a test, so each test sets what it relies on.
 */
#include <gtest/gtest.h>

#include <mmsystem.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DevActionInfo.h"
#include "DlgPaneEvent.h"
#include "FactoryVehicle.h"
#include "GpsRecords.h"
#include "MgrConfig.h"
#include "PluginAlarmMgr.h"
#include "ShellTestSupport.h"
#include "SnapshotQueue.h"
#include "TrakonDlg.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VideoRecord.h"
#include "jobhive.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Paths.h"
#include "qt/ScratchFolder.h"

namespace {

constexpr uint32_t kSoundMs = 200;

// 8-bit mono PCM at 8000 Hz, kSoundMs long, written where the program looks
// for it.
void WriteWave(const CString& folder, const CString& name) {
  std::vector<uint8_t> bytes{'R', 'I', 'F', 'F'};
  // Appends the low `size` bytes of a value, lowest byte first, as RIFF requires. The RIFF size
  // below is 36 + 1600 = 1636, or 0x664, and goes out as 64 06 00 00.
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  // At one byte a sample, 8000 samples a second are 8 bytes a millisecond, so 200 ms take 1600
  // bytes. The file's length is what makes a sound last kSoundMs, the step PlayOut advances by.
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
  // Unsigned 8-bit samples rest at 128, so the whole sound is silence.
  bytes.insert(bytes.end(), data, 128);
  ::CreateDirectoryW(folder, nullptr);
  const HANDLE file =
      ::CreateFileW(folder + name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed assertion leaves just this helper, not its caller: SetUp goes on with its remaining
  // steps, and gtest then skips the test body.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

// An alarm plug-in filed in the registry that serves every alarm while
// `served` is set and answers from `action`.
struct LinkPlugin {
  static constexpr const wchar_t* kFileName = L"libpluginalarm_linktest.dll";
  // The entity takes plain function pointers, which carry no object, so script and records have to
  // be static. They outlive each test, which is why SetUp resets them.
  static inline bool served = false;
  static inline DevActionInfo action = {};
  static inline std::vector<int> askedTypes;
  static inline int handle = 0;
  static inline std::vector<int> processed;

  static int IsShowAlarm(const void*) { return served ? 1 : 0; }
  static int GetDevAction(DevActionInfo* info) {
    // Noted before the struct is overwritten, so this is the type the main window asked about and
    // not the one in `action`.
    askedTypes.push_back(info->nAlarmType);
    const int vehicle = info->nVehicleId;
    const int type = info->nAlarmType;
    *info = action;
    // The scripted action replaces the whole struct, whose ids are normally 0. Putting the
    // caller's vehicle and type back keeps the answer tied to the question; a test checks that
    // 4711 is still there afterwards.
    info->nVehicleId = vehicle;
    info->nAlarmType = type;
    return 0;
  }
  // The number returned here is the action that decides what the main window does with an alarm,
  // as the table of the dispatch test shows.
  static int GetAlarmHandle(const _GPSVehicleAlarm*) { return handle; }
  static int AlarmProcess(int, const _GPSVehicleAlarm* alarm) {
    processed.push_back(alarm->sAlarmType);
    return 0;
  }
  // Hands a new entity over to the registry under kFileName. TearDown and LoadedSamplePlugin
  // remove it by that same name, so every File call starts from a fresh entry.
  static void File() {
    auto plugin = std::make_unique<CPluginAlarmEntity>();
    plugin->PA_IsShowAlarm = IsShowAlarm;
    plugin->PA_GetDevAction = GetDevAction;
    plugin->PA_GetAlarmHandle = GetAlarmHandle;
    plugin->PA_AlarmProcess = AlarmProcess;
    CPluginAlarmMgr::GetInstance()->AddPlugin(kFileName, std::move(plugin));
  }
};

// An alarm plug-in folder in a fresh temporary folder holding a copy of the
// sample alarm plug-in.
class SamplePluginFolder {
 public:
  SamplePluginFolder() {
    root_ = qt::MakeScratchFolder("qvlinkplugin");
    const std::filesystem::path built =
        std::filesystem::path(ALARM_PLUGIN_DIR) / "libpluginalarm_Sample" / "libpluginalarm_Sample.so";
    std::filesystem::create_directories(root_ / "libpluginalarm_Sample");
    // The copy keeps the layout of a folder per plug-in with the library of the same name inside,
    // and ScanFolders gets the parent folder. Working on a copy lets the destructor delete the
    // tree without touching the built library.
    std::filesystem::copy_file(built, root_ / "libpluginalarm_Sample" / built.filename());
  }
  ~SamplePluginFolder() { std::filesystem::remove_all(root_); }
  CString Path() const { return CString(qw::Utf8ToWide(root_.string()).c_str()) + L"\\"; }

 private:
  std::filesystem::path root_;
};

// The main window with a count of the sounds that ended by themselves.
class LinkingMainWindow : public shelltest::CBareMainWindow {
 public:
  int soundsEnded = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A sound that is stopped or replaced reports another code than MCI_NOTIFY_SUCCESSFUL and is
    // not counted. The message still goes on to the main window.
    if (message == MM_MCINOTIFY && wParam == MCI_NOTIFY_SUCCESSFUL) ++soundsEnded;
    return CTrakonDlg::WindowProc(message, wParam, lParam);
  }
};

class AlarmLinkageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseTestFolders();
    setenv("QORVI_SOUND_DEVICE", "null", 1);
    // The sound folder is asked for after the folders are set up, and the wave is written into the
    // folder that answer names. The pane comes after main_ because it needs it as its parent.
    CMgrConfig::GetInstance()->InitFolders(1, L"linkage", L"127.0.0.1");
    soundFolder_ = CMgrConfig::GetInstance()->GetAlarmWavFolder();
    WriteWave(soundFolder_, CString(SoundName().c_str()));
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    ASSERT_TRUE(events_.Create(CDlgPaneEvent::IDD, &main_));
    vehicle_ = LinkVehicle();
    LinkPlugin::served = false;
    LinkPlugin::askedTypes.clear();
    LinkPlugin::processed.clear();
    LinkPlugin::handle = 0;
    LinkPlugin::File();
  }
  // The sounds' folder is the program's own, shared by every test program
  // running from it: the sound's name is this process's.
  static std::string SoundName() { return "linktest-" + std::to_string(GetCurrentProcessId()) + ".wav"; }
  // One vehicle for every test, kept in the registry.
  static CVehicleBase* LinkVehicle() {
    // The static initialiser runs once in a process, so the vehicle is registered a single time
    // however many tests call this. It stays in the registry, and TearDown must not delete it.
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
    CPluginAlarmMgr::GetInstance()->RemovePlugin(LinkPlugin::kFileName);
    events_.ClearVehiRunning();
    // The child pane goes before its parent window, and the pump then handles messages still
    // queued while the fixture's objects exist.
    events_.DestroyWindow();
    main_.DestroyWindow();
    qt::PumpUntilIdle();
    ::DeleteFileW(soundFolder_ + CString(SoundName().c_str()));
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  }
  static _GPSVehicleAlarm Notice(int16_t type, int16_t subType = 0) {
    _GPSVehicleAlarm record{};
    // The record starts zeroed and the copy stops one byte short of the field, so the name stays
    // terminated.
    strncpy(record.szDevIDNO, "LINK-1", sizeof(record.szDevIDNO) - 1);
    record.sAlarmType = type;
    record.sAlarmInfo = subType;
    return record;
  }
  // Lets the sounds run out: each ends after kSoundMs.
  void PlayOut() {
    // Eight steps of 200 ms give 1600 ms, more than the longest run here, three sounds of 200 ms.
    // Pumping after each step lets the end of one sound be handled before the clock moves on; a
    // single large step would not give the next repeat its own time.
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
  // An hour ahead, wrapped at midnight: at 23:30:00 the second is 84600, plus 3600 is 88200, which
  // becomes 1800, or 00:30. With begin and end both set to it, the present second lies outside the
  // window.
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
  // Right 613 governs the monitoring and 622 the sound: with 622 alone both sounds play but
  // nothing is monitored, and with 613 alone it is the other way round. The expected count is 2 or
  // 0 because every case asks for two repeats.
  const Case cases[] = {
      {"no plug-in serves the alarm", false, 1, 0, 86399, both, "613,622", false, 0},
      {"sound and monitoring, whole day", true, 1, 0, 86399, both, "613,622", true, 2},
      // The clock is the real one: the window may only open, not close, at this second.
      {"the window opens this very second", true, 1, second, 86399, both, "613,622", true, 2},
      {"outside the window", true, 1, later, later, both, "613,622", false, 0},
      {"linkage off", true, 0, 0, 86399, both, "613,622", false, 0},
      {"without the map right", true, 1, 0, 86399, both, "622", false, 2},
      {"without the audio right", true, 1, 0, 86399, both, "613", true, 0},
      {"only the sound switch", true, 1, 0, 86399, AlarmLinkSettings::LINK_SOUND, "613,622", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserPrivilegeManger::GetInstance()->SetPrivilege(1, c.rights);
    // Monitoring left by the previous case would satisfy the next one, so it is cleared along with
    // the sound count before the alarm is linked.
    events_.ClearVehiRunning();
    LinkPlugin::served = c.served;
    LinkPlugin::action = {};
    LinkPlugin::action.nEnable = c.enable;
    LinkPlugin::action.nBeginSecond = c.begin;
    LinkPlugin::action.nEndSecond = c.end;
    LinkPlugin::action.Settings.ucSwitches = c.switches;
    LinkPlugin::action.Settings.nSoundCount = 2;
    strcpy(LinkPlugin::action.Settings.szSoundFile, SoundName().c_str());
    main_.soundsEnded = 0;
    const _GPSVehicleAlarm record = Notice(67);
    main_.LinkOnlineChange(vehicle_, &record);
    PlayOut();
    EXPECT_EQ(events_.IsMonitored(4711), c.monitored);
    EXPECT_EQ(main_.soundsEnded, c.sounds);
  }
}

TEST_F(AlarmLinkageTest, ThePlugInIsAskedForTheTypeOrTheSubTypeOf113) {
  LinkPlugin::served = true;
  LinkPlugin::action = {};
  // Type 113 is a wrapper whose real type is in sAlarmInfo, so the third record must be asked for
  // as 42. The zeroed action has nEnable 0, which is why each check returns 0 although the plug-in
  // was asked.
  for (const _GPSVehicleAlarm& record : {Notice(17), Notice(67), Notice(113, 42)}) {
    DevActionInfo info = {};
    EXPECT_EQ(main_.CheckAlarmLinkTime(4711, &record, &info), 0) << "the plug-in leaves the linkage off";
    EXPECT_EQ(info.nVehicleId, 4711);
  }
  EXPECT_EQ(LinkPlugin::askedTypes, (std::vector<int>{17, 67, 42}));
}

// A sound plays its count in a row; a new one replaces it with its own
// count, and the stopped one is not repeated.
TEST_F(AlarmLinkageTest, ASoundPlaysItsCountAndANewOneTakesOver) {
  const CString sound = soundFolder_ + CString(SoundName().c_str());
  main_.PlayAlarmSound(sound, 3);
  PlayOut();
  EXPECT_EQ(main_.soundsEnded, 3);

  main_.soundsEnded = 0;
  main_.PlayAlarmSound(sound, 3);
  // Half of the first 200 ms sound has passed when the second request arrives. The first never
  // ends by itself and its other two repeats are dropped, so the count is 1 and not 4.
  clock_.Advance(kSoundMs / 2);
  qt::PumpUntilIdle();
  main_.PlayAlarmSound(sound, 1);
  PlayOut();
  EXPECT_EQ(main_.soundsEnded, 1);

  main_.soundsEnded = 0;
  // A count of 0 plays nothing at all, rather than once or without end.
  main_.PlayAlarmSound(sound, 0);
  PlayOut();
  EXPECT_EQ(main_.soundsEnded, 0);
}

// The sample alarm plug-in, loaded the way the main window loads it, with
// the record of the calls it was given.
class LoadedSamplePlugin {
 public:
  LoadedSamplePlugin() {
    // The fake is taken out first so that the library found by the scan is the one that answers.
    // TearDown later removes the same name again, when it is already gone.
    CPluginAlarmMgr::GetInstance()->RemovePlugin(LinkPlugin::kFileName);
    CPluginAlarmMgr::GetInstance()->ScanFolders(folder_.Path());
  }
  // This body runs before folder_ is destroyed, so the library is unloaded before its file is
  // deleted. A test's local sample also goes before TearDown closes the windows, so entity
  // pointers from Serving must not be kept beyond it.
  ~LoadedSamplePlugin() { CPluginAlarmMgr::GetInstance()->UnloadAll(); }
  CPluginAlarmEntity* Serving(const _GPSVehicleAlarm& record) const {
    // The lookup gets the address 32 bytes into the record, not its start, so it depends on the
    // layout of _GPSVehicleAlarm.
    return CPluginAlarmMgr::GetInstance()->FindShowingPlugin(reinterpret_cast<const char*>(&record) + 32);
  }
  std::string Calls(const CPluginAlarmEntity* plugin) const {
    using CallsExport = const char* (*)();
    // The cast goes through void (*)(), the function type GCC accepts as a neutral step between
    // unlike function pointers. A library without the export yields an empty text instead of a
    // call through null.
    auto calls = reinterpret_cast<CallsExport>(
        reinterpret_cast<void (*)()>(GetProcAddress(plugin->GetModule(), "SampleAlarmCalls")));
    return calls != nullptr ? calls() : "";
  }

 private:
  SamplePluginFolder folder_;
};

// The sample keeps the linkage off until it is given a vehicle's action; the
// main window then links by what it stored, for that vehicle alone.
TEST_F(AlarmLinkageTest, ALoadedPlugInAnswersTheLinkageFromTheActionsItKeeps) {
  const LoadedSamplePlugin sample;
  const _GPSVehicleAlarm offline = Notice(67);
  CPluginAlarmEntity* plugin = sample.Serving(offline);
  ASSERT_NE(plugin, nullptr);
  ASSERT_NE(plugin->PA_SetDevAction, nullptr);
  DevActionInfo info = {};
  EXPECT_EQ(main_.CheckAlarmLinkTime(4711, &offline, &info), 0);
  EXPECT_EQ(info.nEndSecond, 86399) << "filled by the plug-in";

  DevActionInfo stored = {};
  stored.nVehicleId = 4711;
  stored.nAlarmType = 67;
  stored.nEnable = 1;
  stored.nEndSecond = 86399;
  stored.Settings.ucSwitches = AlarmLinkSettings::LINK_MONITOR;
  plugin->PA_SetDevAction(1, &stored);
  // Cleared so that the switches checked next can come only from the stored action, not from the
  // first answer.
  info = {};
  EXPECT_EQ(main_.CheckAlarmLinkTime(4711, &offline, &info), 1);
  EXPECT_EQ(info.Settings.ucSwitches, AlarmLinkSettings::LINK_MONITOR);
  DevActionInfo other = {};
  EXPECT_EQ(main_.CheckAlarmLinkTime(4712, &offline, &other), 0) << "another vehicle";

  CUserPrivilegeManger::GetInstance()->SetPrivilege(1, "613");
  events_.ClearVehiRunning();
  main_.LinkOnlineChange(vehicle_, &offline);
  EXPECT_TRUE(events_.IsMonitored(4711));
}

// Every alarm taken in is offered to the plug-ins' picture upload when it is
// a picture alarm (type 130), whatever else happens to it.
TEST_F(AlarmLinkageTest, PictureAlarmsTakenInGoToThePlugInsPictureUpload) {
  const LoadedSamplePlugin sample;
  JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
  for (int16_t type : {int16_t{130}, int16_t{52}, int16_t{130}}) {
    const _GPSVehicleAlarm record = Notice(type);
    main_.AddAlarm(&record);
  }
  // The value of MFC's WM_KICKIDLE. No message loop runs here to send it, so the test does, before
  // it reads what the plug-in was called with.
  constexpr UINT kKickIdle = 0x036A;
  main_.SendMessage(kKickIdle, 0, 0);
  const std::string calls = sample.Calls(sample.Serving(Notice(130)));
  EXPECT_EQ(calls.find("PA_AlarmPicUpload 52"), std::string::npos);
  const size_t first = calls.find("PA_AlarmPicUpload 130");
  ASSERT_NE(first, std::string::npos);
  // Searching from one past the first match finds a second entry, which proves that both type 130
  // alarms were offered.
  EXPECT_NE(calls.find("PA_AlarmPicUpload 130", first + 1), std::string::npos) << "each one";
  JOBHIVE_UninitialzieMainThreadJobHive();
}

// The action the serving plug-in answers decides what becomes of an alarm:
// listed (with or without the linkage first), handed to the plug-in's own
// processing, or nothing.
TEST_F(AlarmLinkageTest, TheActionOfThePlugInDecidesWhatBecomesOfAnAlarm) {
  static CVehicleBase* const dispatched = [] {
    qt::FleetVehicle wanted;
    wanted.online = 1;
    wanted.idno = "DISPATCH-1";
    return qt::AddFleetVehicle("Dispatched", wanted);
  }();
  CUserPrivilegeManger::GetInstance()->SetPrivilege(1, "613");
  struct Case {
    int action;
    bool inWindow;
    bool listed;
    bool monitored;
    bool processed;
  };
  // Actions 0 and 4 drop the alarm; 12, 13 and 14 just list it. 9 lists it and links inside the
  // window, while 10 links even outside it. 15 lists, links and lets the plug-in process it, and
  // 16 leaves it to the plug-in alone.
  const Case cases[] = {
      {0, true, false, false, false},  {4, true, false, false, false},   {13, true, true, false, false},
      {14, true, true, false, false},  {12, true, true, false, false},   {9, true, true, true, false},
      {9, false, true, false, false},  {15, true, true, true, true},     {16, true, false, false, true},
      {10, false, true, true, false},
  };
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  const int later = ((now.wHour * 60 + now.wMinute) * 60 + now.wSecond + 3600) % 86400;
  LinkPlugin::served = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    events_.ClearAlarms();
    events_.ClearVehiRunning();
    LinkPlugin::processed.clear();
    LinkPlugin::askedTypes.clear();
    LinkPlugin::action = {};
    LinkPlugin::action.nEnable = 1;
    LinkPlugin::action.nBeginSecond = c.inWindow ? 0 : later;
    LinkPlugin::action.nEndSecond = c.inWindow ? 86399 : later;
    LinkPlugin::action.Settings.ucSwitches = AlarmLinkSettings::LINK_MONITOR;
    LinkPlugin::handle = c.action;
    _GPSVehicleAlarm record{};
    strncpy(record.szDevIDNO, "DISPATCH-1", sizeof(record.szDevIDNO) - 1);
    record.sAlarmType = 113;
    record.sAlarmInfo = 7;
    JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
    main_.AddAlarm(&record);
    main_.SendMessage(0x036A, 0, 0);
    JOBHIVE_UninitialzieMainThreadJobHive();
    EXPECT_EQ(events_.GetAlarmCount(), c.listed ? 1 : 0);
    EXPECT_EQ(events_.IsMonitored(dispatched->GetId()), c.monitored);
    EXPECT_EQ(LinkPlugin::processed.size(), c.processed ? 1u : 0u);
    // Both linking actions ask the plug-in exactly once, and with sub-type 7 rather than 113.
    if (c.action == 9 || c.action == 10) {
      EXPECT_EQ(LinkPlugin::askedTypes, std::vector<int>{7}) << "the sub-type";
    }
  }
}

}  // namespace

namespace {

// On a server of version 2 a vehicle's id may be another vehicle's device id:
// the linkage acts on the device the alarm came from, never on the device
// that happens to carry the vehicle's id.
TEST_F(AlarmLinkageTest, TheLinkageActsOnTheAlarmsOwnDevice) {
  static const std::vector<CVehicleBase*> fleet = qt::AddCrossedFleet("CROSSED-LINK", 3);
  CVehicleBase* alarmed = fleet[1];
  const int ownDevice = alarmed->GetMainDevId();
  // The premise of the test: the alarmed vehicle's id is also the device id of fleet[0]. Without
  // that overlap, code that mixed up the two ids would hit no other vehicle and the checks below
  // would prove little.
  ASSERT_EQ(CVMgrVehicle::GetInstance()->FindByDevId(alarmed->GetId()), fleet[0]) << "the fleet is crossed";
  CUserPrivilegeManger::GetInstance()->SetPrivilege(1, "627");
  struct Case {
    const char* what;
    uint8_t switches;
    int snapshots;
    bool recording;
  };
  const Case cases[] = {
      {"timed snapshots", AlarmLinkSettings::LINK_SNAPSHOT, 1, false},
      {"local recording", AlarmLinkSettings::LINK_RECORD, 0, true},
  };
  LinkPlugin::served = true;
  // Action 9 lists the alarm and runs the linkage if the window is open; begin stays 0 and end is
  // 86399, so it is open all day.
  LinkPlugin::handle = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSnapshotRequests();
    LinkPlugin::action = {};
    LinkPlugin::action.nEnable = 1;
    LinkPlugin::action.nEndSecond = 86399;
    LinkPlugin::action.Settings.ucSwitches = c.switches;
    LinkPlugin::action.Settings.uSnapshotChannels = 1;
    LinkPlugin::action.Settings.sSnapshotCount = 1;
    // The value 1 selects channel 0, the one IsRecording is asked about below.
    LinkPlugin::action.Settings.uRecordChannels = 1;
    LinkPlugin::action.Settings.sRecordSeconds = 10;
    _GPSVehicleAlarm record{};
    strncpy(record.szDevIDNO, alarmed->GetMainDevIdno(), sizeof(record.szDevIDNO) - 1);
    record.sAlarmType = 2;
    memcpy(reinterpret_cast<char*>(&record) + 684, &record.sAlarmType, sizeof(record.sAlarmType));
    JOBHIVE_InitialzieMainThreadJobHive(main_.GetSafeHwnd());
    main_.AddAlarm(&record);
    main_.SendMessage(0x036A, 0, 0);
    JOBHIVE_UninitialzieMainThreadJobHive();
    int devId = 0;
    int channel = 0;
    EXPECT_EQ(GetSnapshotRequestCount(), c.snapshots);
    if (c.snapshots != 0 && TakeDueSnapshot(time(nullptr), &devId, &channel)) {
      EXPECT_EQ(devId, ownDevice);
    }
    EXPECT_EQ(CVideoRecord::GetInstance()->IsRecording(ownDevice, 0) != 0, c.recording);
    EXPECT_EQ(CVideoRecord::GetInstance()->IsRecording(fleet[0]->GetMainDevId(), 0), 0) << "the other vehicle";
    // Recordings belong to a process-wide object, so one left running would spill into later cases
    // and tests.
    CVideoRecord::GetInstance()->StopRecord(ownDevice, 0);
    qt::PumpUntilIdle();
  }
  ClearSnapshotRequests();
}

}  // namespace
