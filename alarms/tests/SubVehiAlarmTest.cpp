// The vehicle-alarm subscription: how each pushed record is sorted, and the
// channel against an in-process qorvi-sim.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Fleet.h"
#include "GpsRecords.h"
#include "SimServer.h"
#include "SubVehiAlarm.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"

namespace {

using namespace std::chrono_literals;

// The two parts of an alarm the tests compare, copied out because the record belongs to the
// caller.
struct Intake {
  std::string idno;
  int16_t type;
};

// Keeps the alarms meant for the main window's intake instead.
class RecordingSubscription : public CSubVehiAlarm {
 public:
  // Empties the list as it returns it, so each call gives only the alarms since the last one.
  std::vector<Intake> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(alarms_, {});
  }
  // Waits until an alarm of `type` came; false after `limit`.
  bool WaitForType(int16_t type, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is checked before waiting, so an alarm that came earlier counts too. It stays
    // in the list for Take().
    return came_.wait_for(lock, limit, [&] {
      for (const Intake& alarm : alarms_)
        if (alarm.type == type) return true;
      return false;
    });
  }

 protected:
  // Runs on the library's thread in the channel test and on the test's own thread in the sorting
  // test, so the list is only touched under the lock.
  void AddAlarm(const _GPSVehicleAlarm* alarm) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The length is bounded by the field, so an id that fills it without a terminator is not read
    // past its end.
    alarms_.push_back({std::string(alarm->szDevIDNO, strnlen(alarm->szDevIDNO, sizeof(alarm->szDevIDNO))),
                       alarm->sAlarmType});
    came_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable came_;
  std::vector<Intake> alarms_;
};

// Builds a raw record of exactly the given length: device id at 0, type at 144, info at 146, kind
// at 148 and text at 156. The later fields are written only when the record is long enough, as a
// kind needs 148 + 4 = 152 bytes. The length must be at least 148 for the fields written without a
// check.
std::vector<char> MakeRecord(int length, int16_t type, int16_t info, int32_t kind = 0, const char* text = "") {
  std::vector<char> record(static_cast<size_t>(length), 0);
  std::memcpy(record.data(), "70001", 5);
  std::memcpy(record.data() + 144, &type, 2);
  std::memcpy(record.data() + 146, &info, 2);
  if (length >= 152) std::memcpy(record.data() + 148, &kind, 4);
  if (length >= 1180) std::strcpy(record.data() + 156, text);
  // Fills the part behind the alarm with values from 1 to 251; byte 748 gets 748 % 251 + 1 = 247.
  // None is zero, so copied bytes cannot be confused with zero padding.
  for (int at = 748; at < length && type == 131; ++at) record[static_cast<size_t>(at)] = static_cast<char>(at % 251 + 1);
  return record;
}

// Feeds records straight into OnAlarmInfo, with no server. A record is posted to the notify
// window, passed to AddAlarm or dropped, never two of these. The lengths sit on the limits: 748
// bytes are enough for a plain alarm and 747 are not, and likewise 1180 and 1179 for transparent
// data.
TEST(SubVehiAlarmSorting, EachTypeGoesWhereItBelongs) {
  struct Case {
    const char* name;
    int length;
    int16_t type;
    int16_t info;
    int32_t kind;
    WPARAM posted;  // 0: nothing posted
    size_t blockSize;
    bool toIntake;
  };
  const Case cases[] = {
      {"vehicle information change", 1420, 131, 0, 0, VASUB_VEHICLE_INFO, 724, false},
      {"vehicle information cut short", 1000, 131, 0, 0, 0, 0, false},
      {"transparent data", 1180, 132, 0, 7, VASUB_DEV_TRAN, 1180, false},
      {"transparent data one byte short", 1179, 132, 0, 7, 0, 0, false},
      {"transparent data for the cache", 1180, 132, 0, 35, 0, 0, false},
      {"device notice", 748, 113, 15, 0, VASUB_EVENT_NOTICE, 748, false},
      {"device notice 20", 748, 113, 20, 0, VASUB_EVENT_NOTICE, 748, false},
      {"device event", 748, 116, 0, 0, VASUB_EVENT_NOTICE, 748, false},
      {"dropped notice", 748, 113, 41, 0, 0, 0, false},
      {"other device notice", 748, 113, 3, 0, 0, 0, true},
      {"ADAS alarm", 748, 49, 4, 0, 0, 0, true},
      {"plain alarm", 748, 52, 0, 0, 0, 0, true},
      {"short alarm", 747, 52, 0, 0, 0, 0, false},
  };
  qt::MessageRecorder window;
  RecordingSubscription subscription;
  subscription.SetNotify(window.hwnd(), WM_VEHICLE_ALARM_SUB);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<char> record = MakeRecord(c.length, c.type, c.info, c.kind, "1.5,2.5,3");
    subscription.OnAlarmInfo(record.data(), c.length);
    // The block is posted, so it reaches the recorder only once messages are pumped.
    qt::PumpUntilIdle();
    const std::vector<qt::RecordedMessage> posted = window.MessagesOf(WM_VEHICLE_ALARM_SUB);
    window.Clear();
    ASSERT_EQ(posted.size(), c.posted ? 1u : 0u);
    if (c.posted) {
      EXPECT_EQ(posted[0].wParam, c.posted);
      // The receiver of the message owns the block and frees it, here also when a check below
      // fails.
      std::unique_ptr<char[]> block(reinterpret_cast<char*>(posted[0].lParam));
      // A change carries the 672 bytes behind the alarm; the rest is zero.
      const size_t from = c.type == 131 ? 748 : 0;
      // A full change record has 1420 - 748 = 672 bytes behind the alarm. The block has 724, so
      // its last 52 must be zero. For the other types the whole block is carried and the check of
      // the rest compares two empty strings.
      const size_t carried = c.type == 131 ? 672 : c.blockSize;
      EXPECT_EQ(std::memcmp(block.get(), record.data() + from, carried), 0);
      EXPECT_EQ(std::string(block.get() + carried, c.blockSize - carried), std::string(c.blockSize - carried, '\0'));
    }
    // Also empties the list for the next row.
    EXPECT_EQ(subscription.Take().size(), c.toIntake ? 1u : 0u);
  }
}

// Without a notify window nothing is posted and nothing reaches the intake.
TEST(SubVehiAlarmSorting, ABlockThatCannotBePostedIsDropped) {
  RecordingSubscription subscription;
  // Type 116 is posted when a window is set, as the table above shows, so only the missing window
  // makes the difference here.
  const std::vector<char> record = MakeRecord(748, 116, 0);
  subscription.OnAlarmInfo(record.data(), 748);
  EXPECT_TRUE(subscription.Take().empty());
}

TEST(SubVehiAlarmChannel, OnlyTheSubscribedDevicesAlarmsReachTheIntake) {
  qt::SimLogin login("subvehialarm", 4, 5);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  qorvisim::SimServer& sim = login.Sim();
  const qorvisim::Fleet& fleet = login.GetFleet();

  const std::string watched = fleet.vehicles[0].devices[0].idno;
  const std::string other = fleet.vehicles[1].devices[0].idno;
  // Zeroed, so the copied id is followed by a terminator.
  char list[1][32] = {};
  std::memcpy(list[0], watched.data(), watched.size());
  RecordingSubscription subscription;
  subscription.Start();
  subscription.SetDevices(list, 1);

  // The device list reaches the server on the library's own thread: raise
  // until the first alarm has come through.
  bool through = false;
  // Up to 50 attempts of 200 ms each, about 10 s. Several alarms of type 52 may get through, which
  // does no harm: the final check looks at the device only.
  for (int attempt = 0; attempt < 50 && !through; ++attempt) {
    sim.RaiseAlarm(watched, 52, 0);
    through = subscription.WaitForType(52, 200ms);
  }
  ASSERT_TRUE(through);
  // Pushes keep their order: once the later alarm is in, the other device's
  // earlier one would have been too.
  sim.RaiseAlarm(other, 11, 0);
  // Another type than in the loop, so a late alarm of type 52 cannot end the wait too early.
  sim.RaiseAlarm(watched, 53, 0);
  ASSERT_TRUE(subscription.WaitForType(53, 10s));
  for (const Intake& alarm : subscription.Take()) EXPECT_EQ(alarm.idno, watched) << alarm.type;

  // Stopped while the recorder and the login still exist, as alarms may arrive on the library's
  // thread until then.
  subscription.Stop();
}

}  // namespace
