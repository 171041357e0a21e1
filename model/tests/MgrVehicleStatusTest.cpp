#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "FleetTestSupport.h"
#include "GpsConvert.h"
#include "LoginInfo.h"
#include "MgrVehicleStatus.h"
#include "VMgrVehicle.h"
#include "jobhive.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "wirox.h"
#include "wirox_testhook.h"

using fleettest::AddVehicle;
using fleettest::UniqueIdno;

namespace {

void SetBuild(int build) {
  _GPSAppInfo info = {};
  info.nSvrBuild = build;
  CLoginInfo::GetInstance()->SetAppInfo(&info);
}

bool Called(const std::string& call) {
  auto calls = wiroxhook::Calls();
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Waits for another thread to react to an advanced clock or a queued task.
template <class Condition>
bool Eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The call is on record as it begins; the download is started once it returns.
bool JsonDownStarted() {
  const std::vector<void*> downloads = wiroxhook::OpenJsonDowns();
  wiroxhook::HandleInfo info;
  return downloads.size() == 1 && wiroxhook::GetHandleInfo(downloads[0], &info) && info.started;
}

_GPSVehicleState StateOf(const std::string& idno) {
  _GPSVehicleState state = {};
  strncpy(state.szDevIDNO, idno.c_str(), sizeof(state.szDevIDNO) - 1);
  state.Gps.Time.SetYear(2024);
  state.Gps.Time.SetMonth(5);
  state.Gps.Time.SetDay(1);
  return state;
}

class MgrVehicleStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fleettest::UseFleetLanguage();
    wiroxhook::ClearCalls();
    pane.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == CMgrVehicleStatus::WM_DEVICE_ONLINE_ALARM) {
        alarms.push_back(*reinterpret_cast<const _GPSVehicleAlarm*>(lParam));
      }
      return std::nullopt;
    });
    JOBHIVE_InitialzieMainThreadJobHive(pane.hwnd());
    JOBHIVE_InitialzieWorkThreadJobHive(1);
    manager->SetNotifyWindow(pane.hwnd());
  }

  void TearDown() override {
    manager->Stop();
    manager->SetNotifyWindow(nullptr);
    JOBHIVE_UninitialzieWorkThreadJobHive(5000);
    JOBHIVE_UninitialzieMainThreadJobHive();
  }

  // Worker tasks run in priority order on the one worker: a last task marks
  // that every status task queued before it has run.
  // The poll thread turns the time left into a timed wait; moving the clock
  // before it sleeps would push its first poll one period on.
  void StartPolling(qt::ManualClock& clock) {
    const uint64_t waits = clock.TimedWaitsBegun();
    manager->Start();
    clock.AwaitTimedWait(waits);
  }

  void FinishWorkerTasks() {
    std::promise<void> done;
    JOBHIVE_AddWorkThreadTaskCB(&done, [](void* user) { static_cast<std::promise<void>*>(user)->set_value(); }, 255);
    done.get_future().wait();
    // The main-thread pool runs its tasks when the window goes idle.
    qt::PumpUntilIdle();
    SendMessageW(pane.hwnd(), WM_KICKIDLE, 0, 0);
    qt::PumpUntilIdle();
  }

  CMgrVehicleStatus* manager = CMgrVehicleStatus::GetInstance();
  qt::MessageRecorder pane;
  std::vector<_GPSVehicleAlarm> alarms;
};

}  // namespace

TEST_F(MgrVehicleStatusTest, OlderBuildsUseTheStatusChannel) {
  SetBuild(CMgrVehicleStatus::BUILD_JSON_STATUS - 1);
  manager->Start();
  EXPECT_EQ((std::vector<std::string>{"WIROX_VSOpenVehiStatus", "WIROX_VSSetStatusCB",
                                      "WIROX_VSSetUpdateVehiStatusElapse 180000", "WIROX_VSStartVSChan"}),
            wiroxhook::Calls());
  IdnoEntry entries[2] = {{"A1"}, {"B2"}};
  manager->SetStatusDevices(entries, 2);
  ASSERT_EQ(1u, wiroxhook::OpenStatusChannels().size());
  EXPECT_EQ((std::vector<std::string>{"A1", "B2"}), wiroxhook::StatusDevices(wiroxhook::OpenStatusChannels()[0]));
  manager->Stop();
  EXPECT_TRUE(wiroxhook::OpenStatusChannels().empty());
  EXPECT_TRUE(Called("WIROX_VSStopVSChan"));
}

TEST_F(MgrVehicleStatusTest, OnlineChangesOfPushedRecordsBecomeAlarmRecords) {
  SetBuild(CMgrVehicleStatus::BUILD_JSON_STATUS - 1);
  auto offline = AddVehicle(UniqueIdno("PSHOFF"), 1, 0);
  auto online = AddVehicle(UniqueIdno("PSHON"), 1, 1);
  manager->Start();
  _GPSVehicleState states[3] = {StateOf(offline.vehicle->GetIdno()), StateOf(online.vehicle->GetIdno()),
                                StateOf("UNKNOWN")};
  states[0].Gps.nStatus[1] = 0x5A;
  const uint8_t flags[3] = {1, 1, 1};
  ASSERT_TRUE(wiroxhook::PushVehicleStatus(wiroxhook::OpenStatusChannels()[0], states, flags, 3));
  FinishWorkerTasks();

  ASSERT_EQ(1u, alarms.size()) << "the vehicle that was online already raises nothing";
  const _GPSVehicleAlarm& alarm = alarms[0];
  EXPECT_STREQ(offline.vehicle->GetIdno(), alarm.szDevIDNO);
  EXPECT_EQ(CMgrVehicleStatus::ALARM_DEVICE_ONLINE, alarm.sAlarmType);
  EXPECT_EQ(0, memcmp(&states[0].Gps, &alarm.Gps, sizeof(alarm.Gps)));
  EXPECT_NE(0u, alarm.AlarmTime.value);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&alarm);
  EXPECT_TRUE(std::all_of(raw + 146, raw + sizeof(alarm), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(raw + 32, raw + 68, [](uint8_t b) { return b == 0; }));

  const uint8_t offFlag[1] = {0};
  ASSERT_TRUE(wiroxhook::PushVehicleStatus(wiroxhook::OpenStatusChannels()[0], &states[1], offFlag, 1));
  FinishWorkerTasks();
  ASSERT_EQ(2u, alarms.size());
  EXPECT_EQ(CMgrVehicleStatus::ALARM_DEVICE_OFFLINE, alarms[1].sAlarmType);
}

TEST_F(MgrVehicleStatusTest, PushedPositionsAreStoredInTheMapsDatum) {
  SetBuild(CMgrVehicleStatus::BUILD_JSON_STATUS - 1);
  auto fleet = AddVehicle(UniqueIdno("PSHMAP"), 1, 1);
  manager->Start();
  _GPSVehicleState state = StateOf(fleet.vehicle->GetIdno());
  state.Gps.nLongitude = 116404000;
  state.Gps.nLatitude = 39915000;
  _GPSVehicleState expected = state;
  CGpsConvert::ConvertDevStatusGps(fleet.vehicle->GetIdno(), &expected);
  const uint8_t flags[1] = {1};
  ASSERT_TRUE(wiroxhook::PushVehicleStatus(wiroxhook::OpenStatusChannels()[0], &state, flags, 1));
  FinishWorkerTasks();
  EXPECT_EQ(fleet.device->GetGpsState()->Gps.nLongitude, expected.Gps.nLongitude);
  EXPECT_EQ(fleet.device->GetGpsState()->Gps.nLatitude, expected.Gps.nLatitude);
}

TEST_F(MgrVehicleStatusTest, NewerBuildsPollTheJsonDownloadEvery180Seconds) {
  SetBuild(CMgrVehicleStatus::BUILD_JSON_STATUS);
  qt::ManualClock clock;
  StartPolling(clock);
  clock.Advance(CMgrVehicleStatus::STATUS_ELAPSE_MS - 1);
  EXPECT_TRUE(wiroxhook::OpenJsonDowns().empty());
  clock.Advance(1);
  ASSERT_TRUE(Eventually(JsonDownStarted));
  EXPECT_TRUE(Called("WIROX_JsonOpenDown 2 96 97"));
  EXPECT_FALSE(Called("WIROX_VSOpenVehiStatus"));
  manager->Stop();
  EXPECT_TRUE(wiroxhook::OpenJsonDowns().empty()) << "the thread closes its download as it ends";
  EXPECT_TRUE(Called("WIROX_JsonCloseDown"));
}

TEST_F(MgrVehicleStatusTest, StopBeforeTheFirstPollDownloadsNothing) {
  SetBuild(CMgrVehicleStatus::BUILD_JSON_STATUS);
  qt::ManualClock clock;
  manager->Start();
  manager->Stop();
  EXPECT_TRUE(wiroxhook::Calls().empty());
}

TEST_F(MgrVehicleStatusTest, JsonElementsEachStartFromAnEmptyRecord) {
  SetBuild(CMgrVehicleStatus::BUILD_JSON_STATUS);
  auto first = AddVehicle(UniqueIdno("JSA"), 1, 0);
  auto second = AddVehicle(UniqueIdno("JSB"), 1, 1);
  qt::ManualClock clock;
  StartPolling(clock);
  clock.Advance(CMgrVehicleStatus::STATUS_ELAPSE_MS);
  ASSERT_TRUE(Eventually(JsonDownStarted));
  void* download = wiroxhook::OpenJsonDowns().at(0);

  std::string json;
  json.append("{\"result\":0,\"data\":[")
      .append("{\"devIDNO\":\"").append(first.vehicle->GetIdno()).append("\",\"online\":1,")
      .append("\"state\":{\"dateTime\":\"2024-05-01 10:00:00\",\"qorviStatus\":{\"status1\":7}}},")
      .append("{\"online\":0,\"state\":{\"dateTime\":\"2024-05-01 11:00:00\"}},")
      .append("{\"devIDNO\":\"").append(second.vehicle->GetIdno()).append("\",\"online\":1},")
      .append("{\"devIDNO\":\"").append(second.vehicle->GetIdno())
      .append("\",\"online\":0,\"stateEx\":{\"GpsHDOP\":1.5}}]}");
  ASSERT_TRUE(wiroxhook::PushJsonDown(download, WIROX_JSON_DOWN_DATA, json));
  FinishWorkerTasks();

  ASSERT_EQ(2u, alarms.size()) << "the element without devIDNO changes nothing";
  EXPECT_STREQ(first.vehicle->GetIdno(), alarms[0].szDevIDNO);
  EXPECT_EQ(CMgrVehicleStatus::ALARM_DEVICE_ONLINE, alarms[0].sAlarmType);
  EXPECT_EQ(7, alarms[0].Gps.nStatus[1]);
  EXPECT_STREQ(second.vehicle->GetIdno(), alarms[1].szDevIDNO);
  EXPECT_EQ(CMgrVehicleStatus::ALARM_DEVICE_OFFLINE, alarms[1].sAlarmType);
  EXPECT_EQ(0, alarms[1].Gps.nStatus[1]) << "nothing carried over from an earlier element";
  EXPECT_EQ(10, first.vehicle->GetGpsState()->Gps.Time.Hour());
}

TEST_F(MgrVehicleStatusTest, RepliesOtherThanASuccessfulListAreIgnored) {
  SetBuild(CMgrVehicleStatus::BUILD_JSON_STATUS);
  auto fleet = AddVehicle(UniqueIdno("JSX"), 1, 0);
  const std::string element = std::string("{\"devIDNO\":\"") + fleet.vehicle->GetIdno() +
                              "\",\"online\":1,\"state\":{}}";
  for (const std::string& reply : {std::string("not json"), std::string("[]"), "{\"data\":[" + element + "]}",
                                   "{\"result\":1,\"data\":[" + element + "]}", std::string("{\"result\":0,\"data\":{}}"),
                                   std::string("{\"result\":0,\"data\":[]}")}) {
    manager->OnJsonDown(WIROX_JSON_DOWN_DATA, reply.c_str(), static_cast<int>(reply.size()));
  }
  manager->OnJsonDown(2, element.c_str(), static_cast<int>(element.size()));
  qt::PumpUntilIdle();
  EXPECT_TRUE(alarms.empty());
}

TEST_F(MgrVehicleStatusTest, AStatusListWithABrokenDeviceNameIsAppliedAfterItsRepair) {
  SetBuild(CMgrVehicleStatus::BUILD_JSON_STATUS);
  auto fleet = AddVehicle(UniqueIdno("JSR"), 1, 0);
  const std::string reply = std::string("{\"result\":0,\"data\":[{\"devIDNO\":\"") + fleet.vehicle->GetIdno() +
                            "\",\"devName\":\"bus \"7\"\",\"online\":1,\"state\":{\"dateTime\":\"2024-05-01 09:00:00\"}}]}";
  manager->OnJsonDown(WIROX_JSON_DOWN_DATA, reply.c_str(), static_cast<int>(reply.size()));
  FinishWorkerTasks();
  ASSERT_EQ(1u, alarms.size());
  EXPECT_EQ(9, fleet.vehicle->GetGpsState()->Gps.Time.Hour());
}
