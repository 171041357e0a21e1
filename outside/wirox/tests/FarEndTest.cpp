// The track query, uploads, device jobs, configuration downloads and upgrade
// file headers against qorvi-sim on a free loopback port, through the C API.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <array>
#include <functional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include "Fleet.h"
#include "Md5.h"
#include "Movement.h"
#include "SimServer.h"
#include "TaskDesk.h"
#include "TaskStore.h"
#include "TrackPoint.h"
#include "UpgradeHeader.h"
#include "WiroxSimTest.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassword = "Amber-Quay-77";

// What the callbacks of one channel reported, waited for with a limit.
struct Report {
  int code = 0, parameter = 0;
};

// A queue between the library's callbacks, which Put, and the test, which takes reports in their
// order of arrival with Next. The mutex guards the queue because the two run on different threads.
class Reports {
 public:
  void Put(Report report) {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(report);
    ready_.notify_all();
  }
  // The next report whose code is not `skip` (progress), within the limit.
  std::optional<Report> Next(int skip = -1, std::chrono::milliseconds limit = 60000ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // The limit starts anew after each skipped report, so it bounds the silence between two
      // reports and not the whole wait. A long upload that keeps reporting progress does not time
      // out.
      if (!ready_.wait_for(lock, limit, [&] { return !reports_.empty(); })) return std::nullopt;
      Report report = reports_.front();
      reports_.pop_front();
      if (report.code != skip) return report;
      // Counts what Next passed over, so tests can tell how many progress reports came before the
      // final one.
      ++skipped_;
    }
  }
  // Reads without the lock; call it from the thread that calls Next, as the counter changes only
  // there.
  int Skipped() const { return skipped_; }
  // Drops the waiting reports but leaves the skipped count as it is.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Report> reports_;
  int skipped_ = 0;
};

// `user` must be a Reports that outlives the channel's callbacks; the helpers below close the
// handle before their local one goes away.
void OnMessage(int code, int parameter, void* user) { static_cast<Reports*>(user)->Put({code, parameter}); }

// The login callback is registered without a user pointer, so its reports go to one object shared
// by all tests of the process. Login clears it first, or a report of an earlier test could be
// taken for its own.
Reports& LoginReports() {
  static Reports reports;
  return reports;
}
void OnLogin(int code, void*) { LoginReports().Put({code, 0}); }

// Points of a track query as they arrived.
struct Track {
  std::mutex mutex;
  // Stays -1 until a count arrives, which tells "no count" from a count of 0.
  int total = -1;
  // The whole device count record as raw bytes: a 4-byte number of entries, then the entries.
  std::string devCounts;
  std::vector<std::string> records;
  bool stopAfterFirst = false;
  void* handle = nullptr;
};

void OnTrackData(const void* record, void* user) {
  auto* track = static_cast<Track*>(user);
  std::lock_guard<std::mutex> lock(track->mutex);
  // Copied with an explicit size, since a binary record may hold zero bytes that would end a C
  // string.
  track->records.emplace_back(static_cast<const char*>(record), WIROX_TRACK_RECORD_SIZE);
}
void OnTrackCount(const void* record, void* user) {
  auto* track = static_cast<Track*>(user);
  std::lock_guard<std::mutex> lock(track->mutex);
  std::memcpy(&track->total, record, 4);
}
void OnTrackDevCount(const void* record, void* user) {
  auto* track = static_cast<Track*>(user);
  int32_t n;
  std::memcpy(&n, record, 4);
  std::lock_guard<std::mutex> lock(track->mutex);
  // The record's length follows from its first four bytes: with n = 2 it is 4 bytes and two
  // entries.
  track->devCounts.assign(static_cast<const char*>(record), 4 + static_cast<size_t>(n) * WIROX_TRACK_DEV_ENTRY_SIZE);
}

// A downloaded configuration, put together from its pieces.
struct Config {
  std::mutex mutex;
  std::string bytes;
};
void OnConfigData(const char* data, int length, int offset, void* user) {
  auto* config = static_cast<Config*>(user);
  std::lock_guard<std::mutex> lock(config->mutex);
  // Each piece is placed by its offset and the buffer only ever grows, so the order of the pieces
  // does not matter. A piece of 50 bytes at offset 100 makes the buffer at least 150 bytes long.
  if (config->bytes.size() < static_cast<size_t>(offset + length)) config->bytes.resize(static_cast<size_t>(offset + length));
  std::memcpy(config->bytes.data() + offset, data, static_cast<size_t>(length));
}

// Reads through memcpy because the field need not be aligned for an int. The caller must make sure
// that four bytes follow `offset`.
int32_t IntAt(const std::string& bytes, size_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Eight 16-bit fields, of which the third and the last stay 0. The day is therefore at index 3,
// and hour, minute and second are at 4, 5 and 6, which the test of the sim's present relies on.
std::array<uint16_t, 8> Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return {static_cast<uint16_t>(year), static_cast<uint16_t>(month), 0, static_cast<uint16_t>(day),
          static_cast<uint16_t>(hour), static_cast<uint16_t>(minute), static_cast<uint16_t>(second), 0};
}

// The sims of these tests start their clocks here (2026-03-02 10:00:00 UTC).
constexpr std::time_t kSimStart = 1772445600;

// A local date-time as the track query takes it.
std::array<uint16_t, 8> LocalTime(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  // tm counts years from 1900 and months from 0, hence the two corrections.
  return Time(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

// Whether the sim's movement has vehicle `index` online when its clock starts.
qorvisim::VehicleStatus StatusAtStart(int index) {
  // Splits the start into local date and time fields, since the routes follow the local wall
  // clock.
  std::tm parts{};
  localtime_r(&kSimStart, &parts);
  constexpr double kRouteEpoch = 946684800;  // 2000-01-01, the routes' clock
  // timegm reads the local fields as if they were UTC. In a zone two hours ahead of UTC the result
  // is therefore 7200 more than the 825760800 seconds that lie between 2000 and the start in UTC.
  return qorvisim::Movement(1).At(index, static_cast<double>(timegm(&parts)) - kRouteEpoch);
}

bool OnlineAtStart(int index) { return StatusAtStart(index).online; }

// A file that cannot be opened reads as an empty string, so a comparison with expected bytes fails
// and nothing throws.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the file is complete on disk
// before the caller hands its path on.
void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The same seed gives the same bytes in every run, because the standard fixes the output of
// mt19937.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; i += 4) {
    const uint32_t value = random();
    // The last step copies only what is left: of 17 bytes, the step at i = 16 copies one.
    std::memcpy(bytes.data() + i, &value, std::min<size_t>(4, size - i));
  }
  return bytes;
}

class FarEndTest : public WiroxSimTest {
 protected:
  void SetUp() override {
    OpenScratch("wirox-farend");
    // The fleet gets the same password that Login later signs in with.
    fleet_ = qorvisim::Fleet::Generate(30, 5, kPassword);
    // Registered before any login starts, so that the first report cannot be missed.
    WIROX_RegLoginMsg(nullptr, OnLogin);
  }

  // Hides the base class's StartSim and calls it by its full name. Port 0 leaves the choice of a
  // free port to the system; a restart passes the old port so that the client finds the sim again.
  void StartSim(int svrVersion = 1, unsigned short port = 0) {
    qorvisim::SimOptions options = QuietSimOptions(port);
    options.settings.svrVersion = svrVersion;
    options.settings.jobStepMs = 5;
    // The fixed start keeps the sim in step with StatusAtStart and the dates written in the tests.
    options.startTime = kSimStart;
    WiroxSimTest::StartSim(options);
  }

  // Starts the sim as well, so a test calls either this or StartSim first, and returns only after
  // the login has been reported.
  void Login(int svrVersion = 1) {
    StartSim(svrVersion);
    LoginReports().Clear();
    ASSERT_EQ(WIROX_LoginDirSvr("127.0.0.1", sim_->Port(), "", "admin", kPassword, 1), WIROX_OK);
    // No code is skipped here, so the first report after the call must already be the success.
    auto code = LoginReports().Next();
    ASSERT_TRUE(code && code->code == WIROX_LOGIN_SUCCESS);
  }

  // Runs a track query to its end message.
  Report RunTrack(Track* track, const std::string& idno, std::array<uint16_t, 8> begin, std::array<uint16_t, 8> end,
                  int distance = 0, int parking = 0) {
    // The callbacks hold a pointer to this local object, so the query is stopped and its handle
    // closed before the function returns.
    Reports reports;
    void* handle = nullptr;
    EXPECT_EQ(WIROX_VTOpenVehiTrack(&handle), WIROX_OK);
    WIROX_VTSetVTrackMsgCB(handle, &reports, OnMessage);
    WIROX_VTSetVTrackDataCB(handle, track, OnTrackData);
    WIROX_VTSetVTrackCountCB(handle, track, OnTrackCount);
    WIROX_VTSetVTrackDevCountCB(handle, track, OnTrackDevCount);
    EXPECT_EQ(WIROX_VTStartVehiTrack(handle, idno.c_str(), begin.data(), end.data(), 1, distance, parking), WIROX_OK);
    // A month of points takes minutes under the thread sanitizer on a busy machine.
    Report report = reports.Next(-1, 300000ms).value_or(Report{-100, 0});
    WIROX_VTStopVehiTrack(handle);
    EXPECT_EQ(WIROX_VTCloseVehiTrack(handle), WIROX_OK);
    return report;
  }

  // Uploads through an open handle; the final report and the server's id and name.
  Report RunUpload(void* handle, int* fileId = nullptr, std::string* name = nullptr, Reports* reports = nullptr) {
    Reports own;
    // A caller that passes its own inbox can read the number of progress reports afterwards;
    // otherwise a local one serves.
    Reports& inbox = reports != nullptr ? *reports : own;
    WIROX_ULSetUploadMsgCB(handle, &inbox, OnMessage);
    EXPECT_EQ(WIROX_ULStartUpload(handle), WIROX_OK);
    // Progress is passed over, so this is the final message. A code of -100 stands for no message
    // within the limit.
    Report report = inbox.Next(WIROX_TRANSFER_PROGRESS).value_or(Report{-100, 0});
    if (report.code == WIROX_TRANSFER_FINISHED) {
      int id = 0;
      char text[260] = {};
      // Asked before the handle is closed, and only after a success, as a handle whose upload did
      // not finish has no id to give.
      EXPECT_EQ(WIROX_ULGetDestFileName(handle, &id, text), WIROX_OK);
      if (fileId != nullptr) *fileId = id;
      if (name != nullptr) *name = text;
    }
    WIROX_ULStopUpload(handle);
    // The handle is used up here; callers must not use it after RunUpload.
    EXPECT_EQ(WIROX_ULCloseUpload(handle), WIROX_OK);
    return report;
  }

  // Opens the file through the wide-character call and leaves the rest, closing included, to
  // RunUpload.
  Report UploadParamFile(const fs::path& path, int* fileId = nullptr, std::string* name = nullptr) {
    void* handle = nullptr;
    EXPECT_EQ(WIROX_ULOpenDevParamFileW(&handle, path.wstring().c_str()), WIROX_OK);
    return RunUpload(handle, fileId, name);
  }

  // Runs a device job to its final message. The calls come in as function pointers because
  // upgrades, file transfers and configuration writes each have their own set with the same
  // signatures, and a test may also mix two sets.
  Report RunJob(void* handle, int (*setCallback)(void*, void*, FUNTransferMsgCB), int (*start)(void*),
                int (*stop)(void*), int (*close)(void*), int* progress = nullptr) {
    Reports reports;
    setCallback(handle, &reports, OnMessage);
    EXPECT_EQ(start(handle), WIROX_OK);
    Report report = reports.Next(WIROX_TRANSFER_PROGRESS).value_or(Report{-100, 0});
    // Next has skipped exactly the progress reports that came before the final one, so their
    // number is the job's progress count.
    if (progress != nullptr) *progress = reports.Skipped();
    stop(handle);
    EXPECT_EQ(close(handle), WIROX_OK);
    return report;
  }

  // Gives jobs a file that exists on the server. It asserts, which only leaves this helper, so
  // callers wrap it in ASSERT_NO_FATAL_FAILURE to end as well.
  void UploadSmallFile(int* fileId, std::string* name) {
    const fs::path local = dir_ / "dev_areas.xml";
    WriteAll(local, "<Areas/>");
    ASSERT_EQ(UploadParamFile(local, fileId, name).code, WIROX_TRANSFER_FINISHED);
  }

  // A device that takes jobs (the sim's devices whose id ends in 7 refuse).
  std::string AcceptingDevice() const {
    return FindDevice([&](const qorvisim::SimVehicle& v, const qorvisim::SimDevice& d) {
             // The vehicle's index is its distance from the start of the vector. This works only
             // because FindDevice passes a reference to the element itself; a copy would give a
             // meaningless index.
             return d.id % 10 != 7 && OnlineAtStart(static_cast<int>(&v - fleet_.vehicles.data()));
           }).idno;
  }

  // `name` is the server's own relative name, as in "uploads/5/firmware.bin", below the sim's data
  // folder.
  fs::path StoredFile(const std::string& name) const { return dir_ / "sim" / name; }

  // A device of the fleet for which `wanted` holds.
  template <class Wanted>
  const qorvisim::SimDevice& FindDevice(Wanted wanted) const {
    // Takes the first match in fleet order, so the choice is the same in each run with the same
    // fleet.
    for (const auto& vehicle : fleet_.vehicles) {
      for (const auto& device : vehicle.devices) {
        if (wanted(vehicle, device)) return device;
      }
    }
    // The test is marked as failed here, but a reference must still be returned, so the first
    // device stands in for the missing one.
    ADD_FAILURE() << "no such device in the fleet";
    return fleet_.vehicles.front().devices.front();
  }
};

// ---- track query ----

TEST_F(FarEndTest, AMonthOfTrackArrivesCompleteInOrderAndTheSameTwice) {
  Login();
  const std::string idno = fleet_.vehicles[3].devices.front().idno;
  Track first, second;
  ASSERT_EQ(RunTrack(&first, idno, Time(2026, 1, 1), Time(2026, 1, 31, 23, 59, 59)).code, WIROX_QUERY_FINISHED);
  // January has 2678400 seconds, so more than 900000 points means one at least about every three
  // seconds on average.
  EXPECT_GT(first.records.size(), 900000u);
  EXPECT_EQ(first.total, static_cast<int>(first.records.size()));
  uint64_t previous = 0;
  for (const std::string& record : first.records) {
    // The year sits in the lowest bits and the second in the highest, so comparing the packed
    // words directly would sort by seconds first. The fields are turned round below.
    const uint32_t packed = static_cast<uint32_t>(IntAt(record, 72));
    // Packed fields from the year down to the second, compared in that order.
    const uint64_t key = (uint64_t{packed & 0x3F} << 26 | ((packed >> 6) & 0xF) << 22 | ((packed >> 10) & 0x1F) << 17 |
                          ((packed >> 15) & 0x1F) << 12 | ((packed >> 20) & 0x3F) << 6 | packed >> 26);
    // Strictly greater, so two points with the same second fail as well as points out of order.
    ASSERT_GT(key, previous);
    previous = key;
    // The id starts at byte 4 and is read up to its terminator.
    ASSERT_EQ(std::string(record.c_str() + 4), idno);
    // The time word is in the record twice, at the start of the GPS part at 72 and again at 144.
    ASSERT_EQ(IntAt(record, 144), IntAt(record, 72));
  }
  ASSERT_EQ(RunTrack(&second, idno, Time(2026, 1, 1), Time(2026, 1, 31, 23, 59, 59)).code, WIROX_QUERY_FINISHED);
  // Compared as a bool, because EXPECT_EQ would print binary records on a mismatch.
  EXPECT_TRUE(first.records == second.records);

  // Points carry alarms in the status words of their GPS part: speeding
  // whenever over 60 km/h, now and then an alarm condition or a channel alarm.
  size_t conditions = 0, channels = 0;
  for (const std::string& record : first.records) {
    // The speed is in the low 14 bits, in tenths of a km/h: 605 is 60.5 km/h and must come with
    // the 0x4000 bit, 600 must come without it.
    const bool fast = (IntAt(record, 72 + 4) & 0x3FFF) > 600;
    ASSERT_EQ((IntAt(record, 72 + 16) & 0x4000) != 0, fast);
    const uint32_t condition = static_cast<uint32_t>(IntAt(record, 72 + 20)), channel = static_cast<uint32_t>(IntAt(record, 72 + 24));
    conditions += condition != 0;
    channels += channel != 0;
    // Alarm conditions may use only the lowest byte of their word, channel alarms only the second
    // byte of theirs.
    ASSERT_EQ(condition & ~0xFFu, 0u);
    ASSERT_EQ(channel & ~0xFF00u, 0u);
  }
  // Both kinds must occur, yet on fewer than half of the points, so alarms stay the exception.
  for (size_t count : {conditions, channels}) {
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, first.records.size() / 2);
  }
}

// A day asked for while it is still going ends at the sim's present moment.
TEST_F(FarEndTest, TrackHistoryEndsAtTheSimsPresent) {
  Login();
  const std::string idno = fleet_.vehicles[3].devices.front().idno;
  Track today;
  // Asks for the day up to its last second, although the sim's clock has only just started at a
  // time within it.
  ASSERT_EQ(RunTrack(&today, idno, Time(2026, 3, 2), Time(2026, 3, 2, 23, 59, 59)).code, WIROX_QUERY_FINISHED);
  ASSERT_FALSE(today.records.empty());
  const uint32_t packed = static_cast<uint32_t>(IntAt(today.records.back(), 72));
  // Seconds since midnight from the packed hour, minute and second: 10:00:05 gives 10 * 3600 + 0 *
  // 60 + 5 = 36005.
  const int lastSecond = static_cast<int>((packed >> 15) & 0x1F) * 3600 + static_cast<int>((packed >> 20) & 0x3F) * 60 +
                         static_cast<int>(packed >> 26);
  const std::array<uint16_t, 8> start = LocalTime(kSimStart);
  // Indices 4 to 6 are hour, minute and second in the layout of Time. Both sides count in local
  // time, so the test does not depend on the machine's zone for the comparison.
  const int startSecond = start[4] * 3600 + start[5] * 60 + start[6];
  EXPECT_EQ(static_cast<int>((packed >> 10) & 0x1F), start[3]) << "the same day";
  // The sim's clock runs on while the test logs in and asks, hence the 60 seconds allowed after
  // the start. The lower bound leaves ten minutes for the distance between points.
  EXPECT_LE(lastSecond, startSecond + 60) << "no point after now";
  EXPECT_GT(lastSecond, startSecond - 600) << "the history reaches now";
}

// A sim that records its answers sends a query's recorded answer again, and
// only for that query: another period or thinning is computed as it would be
// without recording.
TEST_F(FarEndTest, ARecordedTrackAnswerIsSentAgainOnlyForTheSameQuery) {
  Login();
  // Switched on before the first query, so that its answer is the one recorded.
  sim_->Update([](qorvisim::SimSettings& s) { s.recordTracks = true; });
  const std::string idno = fleet_.vehicles[1].devices.front().idno;
  Track day, dayAgain, thinned, thinnedAgain, thinnedComputed;
  ASSERT_EQ(RunTrack(&day, idno, Time(2026, 3, 1), Time(2026, 3, 2)).code, WIROX_QUERY_FINISHED);
  ASSERT_EQ(RunTrack(&dayAgain, idno, Time(2026, 3, 1), Time(2026, 3, 2)).code, WIROX_QUERY_FINISHED);
  // The same vehicle and period as before, now thinned. A recording looked up without the two
  // intervals would return the full day here.
  ASSERT_EQ(RunTrack(&thinned, idno, Time(2026, 3, 1), Time(2026, 3, 2), 200, 300).code, WIROX_QUERY_FINISHED);
  ASSERT_EQ(RunTrack(&thinnedAgain, idno, Time(2026, 3, 1), Time(2026, 3, 2), 200, 300).code, WIROX_QUERY_FINISHED);
  // With recording off the last query is computed afresh, which gives the recorded thinned answer
  // something independent to be compared with.
  sim_->Update([](qorvisim::SimSettings& s) { s.recordTracks = false; });
  ASSERT_EQ(RunTrack(&thinnedComputed, idno, Time(2026, 3, 1), Time(2026, 3, 2), 200, 300).code, WIROX_QUERY_FINISHED);
  EXPECT_FALSE(day.records.empty());
  EXPECT_TRUE(dayAgain.records == day.records);
  EXPECT_EQ(dayAgain.total, day.total);
  // Fewer than a quarter of the points may remain: of 1000, at most 249.
  EXPECT_LT(thinned.records.size() * 4, day.records.size());
  for (const Track* track : {&thinnedAgain, &thinnedComputed}) {
    EXPECT_TRUE(track->records == thinned.records);
    EXPECT_EQ(track->total, static_cast<int>(thinned.records.size()));
  }
}

// A position the sim pushes is the one its track history gives for the
// time the push carries.
TEST_F(FarEndTest, TheTrackHasThePositionsThatWerePushedAtTheirTimes) {
  Login();
  // A vehicle online at the start with an alarm raised then, so the status
  // words show that pushes and track agree on more than zeros.
  int index = 0;
  // Stops at the first vehicle that is online with an alarm. If there is none, the index ends at
  // the fleet's size and the assertion below fails before it is used.
  while (index < static_cast<int>(fleet_.vehicles.size()) &&
         !(OnlineAtStart(index) && StatusAtStart(index).alarms.conditions + StatusAtStart(index).alarms.channels != 0)) {
    ++index;
  }
  ASSERT_LT(index, static_cast<int>(fleet_.vehicles.size()));
  const std::string idno = fleet_.vehicles[index].devices.front().idno;
  Reports reports;
  std::string state;
  void* handle = nullptr;
  ASSERT_EQ(WIROX_DEVOpenDevStatusDown(&handle), WIROX_OK);
  char slot[32] = {};
  // At most 31 bytes are copied into the zeroed slot, so the last byte stays a terminator.
  std::memcpy(slot, idno.data(), std::min<size_t>(idno.size(), 31));
  WIROX_DEVSetStatusDevice(handle, slot, 1);
  // The callback has room for one user pointer but needs two targets, so both travel in this
  // struct. The lambda must not capture anything, or it would not convert to a plain function
  // pointer.
  struct Down {
    Reports* reports;
    std::string* state;
  } down{&reports, &state};
  WIROX_DEVRegDevStatusCB(handle, &down, [](int type, const void* record, void* user) {
    auto* d = static_cast<Down*>(user);
    // The record is copied within the callback; a later one replaces it. Other messages go to the
    // inbox, so the first report taken from there must be the end of the download.
    if (type == WIROX_DOWN_DATA) *d->state = std::string(static_cast<const char*>(record), 104);
    if (type != WIROX_DOWN_DATA) d->reports->Put({type, 0});
  });
  ASSERT_EQ(WIROX_DEVStartDevStatusDown(handle), WIROX_OK);
  ASSERT_EQ(reports.Next().value_or(Report{-100, 0}).code, WIROX_DOWN_FINISHED);
  WIROX_DEVStopDevStatusDown(handle);
  WIROX_DEVCloseDevStatusDown(handle);
  ASSERT_EQ(state.size(), 104u);

  Track track;
  // The push carries a time close to the start of the sim's clock, so 20 seconds to either side
  // are enough to contain it.
  ASSERT_EQ(RunTrack(&track, idno, LocalTime(kSimStart - 20), LocalTime(kSimStart + 20)).code, WIROX_QUERY_FINISHED);
  // Finds the point with the time of the push. The time is at 72 in a track record and at 32 in a
  // status record, and the fields compared below keep that distance of 40: 72 + 40 = 112 goes with
  // 72, 72 + 16 = 88 with 48.
  auto same = std::find_if(track.records.begin(), track.records.end(),
                           [&](const std::string& record) { return IntAt(record, 72) == IntAt(state, 32); });
  ASSERT_NE(same, track.records.end());
  // The coordinates are whole millionths of a degree, and a difference of one unit is allowed for
  // rounding.
  EXPECT_NEAR(IntAt(*same, 72 + 40), IntAt(state, 72), 1);
  EXPECT_NEAR(IntAt(*same, 72 + 44), IntAt(state, 76), 1);
  constexpr int kSpeeding = 1 << 14;
  // Only the speeding bit of this word is compared; its other bits may differ between push and
  // track.
  EXPECT_EQ(IntAt(*same, 72 + 16) & kSpeeding, IntAt(state, 48) & kSpeeding);
  EXPECT_EQ(IntAt(*same, 72 + 20), IntAt(state, 52));
  EXPECT_EQ(IntAt(*same, 72 + 24), IntAt(state, 56));
  // Without an alarm in one of the words, the two comparisons above would hold for zeros and show
  // nothing.
  EXPECT_NE(IntAt(state, 52) | IntAt(state, 56), 0);
}

TEST_F(FarEndTest, TrackQueriesFailWithTheirResultCodes) {
  Login();
  const std::string idno = fleet_.vehicles[0].devices.front().idno;
  // `simResult` is the failure the sim is told to answer with; at 0 the query's own arguments must
  // cause the failure. January 1 to June 1 is 151 days, well over the limit of 93.
  struct Case {
    const char* name;
    std::string idno;
    std::array<uint16_t, 8> begin, end;
    int simResult;
    int expected;
  } cases[] = {
      {"unknown vehicle", "NOSUCHDEVICE", Time(2026, 3, 1), Time(2026, 3, 2), 0, WIROX_RESULT_NO_DEVICE},
      {"end before begin", idno, Time(2026, 3, 2), Time(2026, 3, 1), 0, WIROX_RESULT_BAD_PARAMETER},
      {"before 2000", idno, Time(1999, 3, 1), Time(1999, 3, 2), 0, WIROX_RESULT_BAD_PARAMETER},
      {"over 93 days", idno, Time(2026, 1, 1), Time(2026, 6, 1), 0, WIROX_RESULT_BAD_PARAMETER},
      {"server failure", idno, Time(2026, 3, 1), Time(2026, 3, 2), 7, 7},
  };
  for (const Case& c : cases) {
    // Set anew for each case, so that no forced failure carries over into the next one.
    sim_->Update([&](qorvisim::SimSettings& s) { s.trackResult = c.simResult; });
    Track track;
    Report report = RunTrack(&track, c.idno, c.begin, c.end);
    EXPECT_EQ(report.code, WIROX_QUERY_FAILED) << c.name;
    EXPECT_EQ(report.parameter, c.expected) << c.name;
    // A failed query must not have delivered any points before its failure message.
    EXPECT_TRUE(track.records.empty()) << c.name;
  }
}

TEST_F(FarEndTest, TrackQueryNeedsASession) {
  void* handle = nullptr;
  ASSERT_EQ(WIROX_VTOpenVehiTrack(&handle), WIROX_OK);
  auto day = Time(2026, 3, 1);
  EXPECT_EQ(WIROX_VTStartVehiTrack(handle, "10001", day.data(), day.data(), 1, 0, 0), WIROX_ERR_NOT_LOGGED);
  // There is no session here either, yet the null id is what gets reported: arguments are checked
  // before the login.
  EXPECT_EQ(WIROX_VTStartVehiTrack(handle, nullptr, day.data(), day.data(), 1, 0, 0), WIROX_ERR_ARGUMENT);
  EXPECT_EQ(WIROX_VTCloseVehiTrack(handle), WIROX_OK);
  // Once closed, the handle is unknown, and a second close is refused by its return code.
  EXPECT_EQ(WIROX_VTCloseVehiTrack(handle), WIROX_ERR_HANDLE);
}

TEST_F(FarEndTest, VersionTwoServersCountThePointsOfEachDevice) {
  // Device counts are checked against a sim that reports server version 2.
  Login(2);
  const qorvisim::SimVehicle* vehicle = nullptr;
  for (const auto& candidate : fleet_.vehicles) {
    // The loop does not stop at a match, so the last vehicle with several devices is taken. With
    // one device the counts per device could not be told from the total.
    if (candidate.devices.size() > 1) vehicle = &candidate;
  }
  ASSERT_NE(vehicle, nullptr);
  Track track;
  ASSERT_EQ(RunTrack(&track, vehicle->devices.front().idno, Time(2026, 3, 1), Time(2026, 3, 1, 12)).code,
            WIROX_QUERY_FINISHED);
  // The record starts with the number of its entries, one for each device of the vehicle, though
  // the query named only the first.
  ASSERT_EQ(IntAt(track.devCounts, 0), static_cast<int>(vehicle->devices.size()));
  int sum = 0;
  for (size_t i = 0; i < vehicle->devices.size(); ++i) {
    // Entries follow the 4-byte number: the first starts at 4, the second at 4 plus one entry's
    // size. In each, the device id comes first and its point count at byte 36.
    const size_t entry = 4 + i * WIROX_TRACK_DEV_ENTRY_SIZE;
    const std::string device(track.devCounts.c_str() + entry);
    // The entries come in the order of the vehicle's devices.
    EXPECT_EQ(device, vehicle->devices[i].idno);
    const int count = IntAt(track.devCounts, entry + 36);
    // Counts the points that really arrived for the device, whose id each track record holds at
    // byte 36. The announced number must match them.
    const auto delivered = std::count_if(track.records.begin(), track.records.end(),
                                         [&](const std::string& r) { return std::string(r.c_str() + 36) == device; });
    EXPECT_EQ(count, delivered) << device;
    EXPECT_GT(count, 0) << device;
    sum += count;
  }
  // The counts per device must add up to the total that was announced separately.
  EXPECT_EQ(sum, track.total);
}

TEST_F(FarEndTest, DistanceAndParkingIntervalsThinTheTrack) {
  Login();
  const std::string idno = fleet_.vehicles[1].devices.front().idno;
  Track all, sparse;
  // Both intervals are 0 here, so this is the full track to compare the thinned one with.
  ASSERT_EQ(RunTrack(&all, idno, Time(2026, 3, 1), Time(2026, 3, 2)).code, WIROX_QUERY_FINISHED);
  ASSERT_EQ(RunTrack(&sparse, idno, Time(2026, 3, 1), Time(2026, 3, 2), 200, 300).code, WIROX_QUERY_FINISHED);
  EXPECT_LT(sparse.records.size() * 4, all.records.size());
  // The announced total must be that of the thinned track, not of the full one.
  EXPECT_EQ(sparse.total, static_cast<int>(sparse.records.size()));
}

TEST_F(FarEndTest, AStoppedTrackQueryDeliversNoMoreAndItsHandleSearchesAgain) {
  Login();
  const std::string idno = fleet_.vehicles[2].devices.front().idno;
  Reports reports;
  Track track;
  void* handle = nullptr;
  WIROX_VTOpenVehiTrack(&handle);
  WIROX_VTSetVTrackMsgCB(handle, &reports, OnMessage);
  WIROX_VTSetVTrackDataCB(handle, &track, OnTrackData);
  // Nineteen days of points make the delivery long enough to be stopped on its way.
  auto begin = Time(2026, 3, 1), end = Time(2026, 3, 20);
  ASSERT_EQ(WIROX_VTStartVehiTrack(handle, idno.c_str(), begin.data(), end.data(), 1, 0, 0), WIROX_OK);
  // Waits up to 500 * 10 ms = 5 s for the first point, so that the stop falls into a running
  // delivery.
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard<std::mutex> lock(track.mutex);
      if (!track.records.empty()) break;
    }
    std::this_thread::sleep_for(10ms);
  }
  WIROX_VTStopVehiTrack(handle);
  size_t atStop;
  {
    std::lock_guard<std::mutex> lock(track.mutex);
    // Counted after the stop has returned. The test expects no data callback from then on, so this
    // number must not change.
    atStop = track.records.size();
  }
  EXPECT_GT(atStop, 0u);
  // A stopped query does not report an end either; half a second without a message shows it.
  EXPECT_FALSE(reports.Next(-1, 500ms));
  {
    std::lock_guard<std::mutex> lock(track.mutex);
    EXPECT_EQ(track.records.size(), atStop);
  }
  // One hour only, so this query ends quickly. The handle is used again without a reopening and
  // with the callbacks set before.
  auto shortEnd = Time(2026, 3, 1, 1);
  ASSERT_EQ(WIROX_VTStartVehiTrack(handle, idno.c_str(), begin.data(), shortEnd.data(), 1, 0, 0), WIROX_OK);
  auto report = reports.Next();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->code, WIROX_QUERY_FINISHED);
  WIROX_VTStopVehiTrack(handle);
  WIROX_VTCloseVehiTrack(handle);
}

void OnFenceMessage(int code, int parameter, void* user) { static_cast<Reports*>(user)->Put({code, parameter}); }
// Fence records as they arrived; the mutex is needed because the callback does not run on the
// test's thread.
struct FenceRecords {
  std::mutex mutex;
  std::vector<std::string> records;
};
void OnFenceData(const void* record, void* user) {
  auto* records = static_cast<FenceRecords*>(user);
  std::lock_guard<std::mutex> lock(records->mutex);
  records->records.emplace_back(static_cast<const char*>(record), WIROX_TRACK_FENCE_RECORD_SIZE);
}

TEST_F(FarEndTest, TrackInFenceFindsWhenAVehicleWasInsideAnArea) {
  Login();
  const qorvisim::SimDevice& device = fleet_.vehicles[4].devices.front();
  // An area around where the vehicle's track passes at noon.
  Track track;
  // Ten minutes of track from noon give a place where the vehicle is known to have been.
  ASSERT_EQ(RunTrack(&track, device.idno, Time(2026, 3, 1, 12), Time(2026, 3, 1, 12, 10)).code, WIROX_QUERY_FINISHED);
  ASSERT_FALSE(track.records.empty());
  // Longitude and latitude are stored in millionths of a degree: 12345678 is 12.345678.
  const double lng = IntAt(track.records.front(), 72 + 40) / 1e6, lat = IntAt(track.records.front(), 72 + 44) / 1e6;
  // `offset` moves the area in longitude only; a whole degree is 250 times the box's width of
  // 0.004 degrees.
  struct Case {
    const char* name;
    double offset;
    bool found;
  } cases[] = {{"around the track", 0, true}, {"far away", 1.0, false}};
  for (const Case& c : cases) {
    // The area is given by two opposite corners, longitudes and latitudes in separate lists. A
    // point at longitude 10.5 gives "10.498000,10.502000".
    const std::string lngs = std::to_string(lng + c.offset - 0.002) + "," + std::to_string(lng + c.offset + 0.002);
    const std::string lats = std::to_string(lat - 0.002) + "," + std::to_string(lat + 0.002);
    Reports reports;
    FenceRecords records;
    void* handle = nullptr;
    WIROX_VTOpenVehiTrackInFence(&handle);
    WIROX_VTSetVTrackInFenceMsgCB(handle, &reports, OnFenceMessage);
    WIROX_VTSetVTrackInFenceDataCB(handle, &records, OnFenceData);
    const int ids[] = {device.id};
    // Two hours around noon, so the point that the area was built on lies well inside the period.
    auto begin = Time(2026, 3, 1, 11), end = Time(2026, 3, 1, 13);
    ASSERT_EQ(WIROX_VTStartVehiTrackInFence(handle, ids, 1, begin.data(), end.data(), 0, 0, lngs.c_str(), lats.c_str(), 0),
              WIROX_OK);
    auto report = reports.Next();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->code, WIROX_QUERY_FINISHED) << c.name;
    // Both cases end with a finished query; finding nothing is an empty result, not a failure.
    EXPECT_EQ(!records.records.empty(), c.found) << c.name;
    for (const std::string& record : records.records) EXPECT_EQ(IntAt(record, 0), device.id) << c.name;
    WIROX_VTStopVehiTrackInFence(handle);
    WIROX_VTCloseVehiTrackInFence(handle);
  }
}

// ---- uploads ----

TEST_F(FarEndTest, EveryUploadVariantStoresTheFileWithItsIdAndName) {
  Login();
  const fs::path local = dir_ / "firmware.bin";
  // The 17 bytes past 3 MiB keep the size from being a round one, so the file's end is tested too.
  const std::string bytes = RandomBytes(3 * 1024 * 1024 + 17, 1);
  WriteAll(local, bytes);
  const std::string ansi = local.string();
  char info[WIROX_UPGRADE_INFO_EX_SIZE] = {};
  // Zeroed before the name is written, so the rest of the record holds no stray bytes.
  char ofl[WIROX_OFL_FILE_INFO_SIZE] = {};
  std::strcpy(ofl, "firmware");
  struct Case {
    const char* name;
    // A std::function, as the lambdas capture the paths and records by reference and so could not
    // be plain function pointers.
    std::function<void*()> open;
  } cases[] = {
      {"parameter file, wide", [&] { void* h = nullptr; WIROX_ULOpenDevParamFileW(&h, local.wstring().c_str()); return h; }},
      {"parameter file, ANSI", [&] { void* h = nullptr; WIROX_ULOpenDevParamFile(&h, ansi.c_str()); return h; }},
      {"upgrade", [&] { void* h = nullptr; WIROX_ULOpenDevUpgradeFileW(&h, info, local.wstring().c_str()); return h; }},
      {"upgrade, extended", [&] { void* h = nullptr; WIROX_ULOpenDevUpgradeFileExW(&h, info, local.wstring().c_str()); return h; }},
      {"file with MD5", [&] { void* h = nullptr; WIROX_ULOpenFile2SvrMD5W(&h, local.wstring().c_str(), 0); return h; }},
      {"offline file", [&] {
         void* h = nullptr;
         WIROX_ULOpenFile2SvrMD5Ex(&h);
         WIROX_ULSetFileInfoMD5ExW(h, local.wstring().c_str(), ofl);
         return h;
       }},
  };
  std::vector<int> ids;
  // The variants differ only in how the handle is opened; sending, reporting and storing must be
  // the same for them.
  for (const Case& c : cases) {
    void* handle = c.open();
    ASSERT_NE(handle, nullptr) << c.name;
    int fileId = 0;
    std::string name;
    Report report = RunUpload(handle, &fileId, &name);
    EXPECT_EQ(report.code, WIROX_TRANSFER_FINISHED) << c.name << " " << report.parameter;
    // Each upload has a folder named after its id, so id 5 gives "uploads/5/firmware.bin" and
    // uploads of the same file do not overwrite each other.
    EXPECT_EQ(name, "uploads/" + std::to_string(fileId) + "/firmware.bin") << c.name;
    EXPECT_TRUE(ReadAll(StoredFile(name)) == bytes) << c.name;
    ids.push_back(fileId);
  }
  // std::unique drops neighbours that are equal, which finds repeated ids only after sorting. It
  // returns end() exactly when there were none.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

// An uploaded offline file is listed under its upload's id beside the
// server's own offline files, also in a data folder that has taken a
// thousand uploads.
TEST_F(FarEndTest, AnUploadedOfflineFileNeverTakesTheIdOfAnotherOfflineFile) {
  Login();
  // The sim has started already, so the folder may or may not exist; create_directories accepts
  // both.
  fs::create_directories(dir_ / "sim" / "uploads");
  // The next upload id would be 1001, the first id of the server's own offline files, which is
  // where the two could collide.
  std::ofstream(dir_ / "sim" / "uploads" / "next-id") << "1001\n";
  qorvisim::TaskDesk& desk = sim_->Tasks();
  std::vector<std::string> before;
  // A copy of the six files 1001 to 1006 from before the upload. Index 0 is file 1001, hence the
  // `id - 1001` further down.
  for (int id = 1001; id <= 1006; ++id) before.push_back(desk.Stored("ofl-files", qorvisim::TaskStore::IdKey(id)));
  ASSERT_FALSE(before.front().empty()) << "the server's own files";
  const fs::path local = dir_ / "upload.bin";
  WriteAll(local, RandomBytes(4096, 7));
  char ofl[WIROX_OFL_FILE_INFO_SIZE] = {};
  std::strcpy(ofl, "uploaded");
  void* handle = nullptr;
  WIROX_ULOpenFile2SvrMD5Ex(&handle);
  WIROX_ULSetFileInfoMD5ExW(handle, local.wstring().c_str(), ofl);
  int fileId = 0;
  ASSERT_EQ(RunUpload(handle, &fileId).code, WIROX_TRANSFER_FINISHED);
  for (int id = 1001; id <= 1006; ++id) {
    // Compared as a bool, so a mismatch prints the id and not the stored bytes.
    EXPECT_TRUE(desk.Stored("ofl-files", qorvisim::TaskStore::IdKey(id)) == before[id - 1001]) << id;
  }
  const std::string uploaded = desk.Stored("ofl-files", qorvisim::TaskStore::IdKey(fileId));
  // Four bytes and the eight letters of "uploaded" make 12, so the record is long enough for the
  // comparison that follows.
  ASSERT_GE(uploaded.size(), 12u);
  EXPECT_STREQ(uploaded.c_str() + 4, "uploaded");
}

// The file's hash is handed on at its end, which may come with no chunk at
// all or with the last of a whole or a part-filled chunk. A configuration of
// no bytes would change nothing on the device: the server refuses it.
TEST_F(FarEndTest, FilesEndingAtOrAroundAChunkEdgeAreStoredWhole) {
  Login();
  constexpr size_t kChunk = wiroxwire::kUploadChunkBytes;
  // Nothing, one byte, one below, at and above a chunk's size, and a whole number of chunks.
  const size_t sizes[] = {0, 1, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk};
  for (size_t size : sizes) {
    const fs::path local = dir_ / ("edge-" + std::to_string(size) + ".bin");
    // The size is the seed as well, so the files differ in content and not just in length.
    const std::string bytes = RandomBytes(size, static_cast<uint32_t>(size));
    WriteAll(local, bytes);
    std::string name;
    const int code = UploadParamFile(local, nullptr, &name).code;
    if (size == 0) {
      // Any result but success will do for the empty file; the test does not fix the code.
      EXPECT_NE(code, WIROX_TRANSFER_FINISHED);
      continue;
    }
    ASSERT_EQ(code, WIROX_TRANSFER_FINISHED) << size;
    EXPECT_TRUE(ReadAll(StoredFile(name)) == bytes) << size;
  }
}

TEST_F(FarEndTest, UploadsFailWithTheirResultCodes) {
  Login();
  const fs::path local = dir_ / "a.par";
  WriteAll(local, "[x]\r\ny=1\r\n");
  struct Case {
    const char* name;
    // The first two cases fail on the local path alone; the third sends a readable file that the
    // sim is told to refuse.
    fs::path path;
    int simResult;
    int expected;
  } cases[] = {
      {"missing local file", dir_ / "none.par", 0, WIROX_RESULT_LOCAL_FILE},
      {"a folder", dir_, 0, WIROX_RESULT_LOCAL_FILE},
      {"server refuses", local, WIROX_RESULT_STORAGE, WIROX_RESULT_STORAGE},
  };
  for (const Case& c : cases) {
    sim_->Update([&](qorvisim::SimSettings& s) { s.uploadResult = c.simResult; });
    Report report = UploadParamFile(c.path);
    EXPECT_EQ(report.code, WIROX_TRANSFER_FAILED) << c.name;
    EXPECT_EQ(report.parameter, c.expected) << c.name;
  }
  void* handle = nullptr;
  WIROX_ULOpenFile2SvrMD5Ex(&handle);
  // This handle is opened without a path and gets one only from a later call, so starting it now
  // must fail at once through the return value, without a message.
  EXPECT_EQ(WIROX_ULStartUpload(handle), WIROX_ERR_STATE);  // no file given yet
  int id;
  // An id exists only after a finished upload; before that the call reports a state error.
  EXPECT_EQ(WIROX_ULGetDestFileID(handle, &id), WIROX_ERR_STATE);
  WIROX_ULCloseUpload(handle);
}

TEST_F(FarEndTest, A50MegabyteUploadResumesAfterADroppedConnection) {
  Login();
  const fs::path local = dir_ / "big.bin";
  const std::string bytes = RandomBytes(50 * 1024 * 1024, 7);
  WriteAll(local, bytes);
  // The sim cuts the connection once 40 percent of the upload has arrived.
  sim_->Update([](qorvisim::SimSettings& s) { s.uploadDropPercent = 40; });
  Reports reports;
  void* handle = nullptr;
  WIROX_ULOpenDevParamFileW(&handle, local.wstring().c_str());
  int fileId = 0;
  std::string name;
  // The test's own inbox is passed in so that the skipped progress can be counted afterwards.
  Report report = RunUpload(handle, &fileId, &name, &reports);
  ASSERT_EQ(report.code, WIROX_TRANSFER_FINISHED) << report.parameter;
  EXPECT_GE(reports.Skipped(), 50);  // progress went on after the drop
  const std::string stored = ReadAll(StoredFile(name));
  // Comparing digests keeps a mismatch from printing 50 MiB.
  EXPECT_EQ(wiroxwire::Md5::Of(stored), wiroxwire::Md5::Of(bytes));
  // Nothing may stay behind of the part kept for resuming. is_empty throws when the folder does
  // not exist, so this also needs the folder to be there.
  EXPECT_TRUE(fs::is_empty(dir_ / "sim" / "uploads" / "partial"));
  // The log proves that the connection was really lost; a drop that did not happen would let the
  // checks above pass as well.
  const auto log = wiroxhook::LogLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("connection lost") != std::string::npos; }));
}

TEST_F(FarEndTest, ACorruptedChunkIsRefusedAndSentAgain) {
  Login();
  const fs::path local = dir_ / "cfg.bin";
  const std::string bytes = RandomBytes(4 * 1024 * 1024, 3);
  WriteAll(local, bytes);
  // The sim damages one chunk on arrival, so the checksum fails on its side while the local file
  // stays right.
  sim_->Update([](qorvisim::SimSettings& s) { s.uploadCorruptChunk = 3; });
  std::string name;
  ASSERT_EQ(UploadParamFile(local, nullptr, &name).code, WIROX_TRANSFER_FINISHED);
  EXPECT_TRUE(ReadAll(StoredFile(name)) == bytes);
  // Result 29 is the checksum code. Finding it in the log shows that the chunk was refused and
  // sent again, not stored with its damage.
  const auto log = wiroxhook::LogLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("refused a chunk of an upload (result 29)") != std::string::npos;
  }));
}

// An upload's data stream is taken only with a ticket the server handed out
// on a session: anyone else who connects is answered 404.
TEST_F(FarEndTest, AnUploadDataStreamWithoutAValidTicketIsRefused) {
  namespace asio = boost::asio;
  StartSim();
  // A ticket that was not handed out, no ticket at all, and one written as a path that climbs out
  // of the upload folder.
  for (const char* ticket : {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "", "../partial"}) {
    asio::io_context io;
    // No verify mode is set, so this client completes the handshake without checking the sim's
    // certificate.
    asio::ssl::context tls(asio::ssl::context::tls_client);
    asio::ssl::stream<asio::ip::tcp::socket> stream(io, tls);
    stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), sim_->Port()});
    stream.handshake(asio::ssl::stream_base::client);
    // A well-formed record for the four bytes of "data" with their right checksum, so that the
    // ticket alone is the reason for the refusal.
    const wiroxwire::UploadChunkHead head{0, 4, wiroxwire::Crc32("data")};
    std::string request = std::string("POST /upload/") + ticket + " HTTP/1.1\r\nHost: sim\r\n\r\n";
    // The record follows the request at once, as a sender would do that does not wait for an
    // answer.
    request.append(reinterpret_cast<const char*>(&head), sizeof(head)).append("data");
    asio::write(stream, asio::buffer(request));
    // Twelve characters are exactly "HTTP/1.1 404". The read fills the buffer or ends with an
    // error, and a shorter answer leaves zero bytes that fail the comparison.
    std::string answer(12, '\0');
    boost::system::error_code error;
    asio::read(stream, asio::buffer(answer), error);
    EXPECT_EQ(answer, "HTTP/1.1 404") << ticket;
  }
}

// A peer that stops halfway through its request is dropped once the time
// given to a request has passed, not before.
TEST_F(FarEndTest, APeerThatStallsInItsRequestIsDroppedAfterTheRequestTime) {
  namespace asio = boost::asio;
  StartSim();
  asio::io_context io;
  asio::ssl::context tls(asio::ssl::context::tls_client);
  asio::ssl::stream<asio::ip::tcp::socket> stream(io, tls);
  // Taken before connecting, so the measured time can only be longer than the one the sim allows,
  // never shorter.
  const auto start = std::chrono::steady_clock::now();
  stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), sim_->Port()});
  stream.handshake(asio::ssl::stream_base::client);
  // The empty line that ends the headers is left out, so the sim keeps waiting for the rest of the
  // request.
  asio::write(stream, asio::buffer(std::string("GET /health HTTP/1.1\r\nHost: sim\r\n")));
  std::array<char, 64> answer{};
  std::optional<boost::system::error_code> ended;
  stream.async_read_some(asio::buffer(answer), [&](boost::system::error_code error, size_t) { ended = error; });
  // Returns as soon as the read has ended, or after 40 s with `ended` still empty.
  io.run_for(40s);
  ASSERT_TRUE(ended) << "the sim kept a stalled peer for 40 s";
  // A dropped connection ends the read with an error. An answer would set `ended` without one and
  // fail here.
  EXPECT_TRUE(*ended);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 14s);
}

// The sim stops mid-upload: a clear failure, no file left as if whole; the
// upload started again after the restart goes on where the sim's copy ends.
TEST_F(FarEndTest, AnUploadCutByAStoppedSimFailsAndGoesOnAfterTheRestart) {
  Login();
  // Read now, because the sim object is gone when the port is needed for the restart.
  const unsigned short port = sim_->Port();
  const fs::path local = dir_ / "big.bin";
  const std::string bytes = RandomBytes(80 * 1024 * 1024, 11);
  WriteAll(local, bytes);
  Reports reports;
  void* handle = nullptr;
  WIROX_ULOpenDevParamFileW(&handle, local.wstring().c_str());
  WIROX_ULSetUploadMsgCB(handle, &reports, OnMessage);
  ASSERT_EQ(WIROX_ULStartUpload(handle), WIROX_OK);
  // The first progress shows that the upload is under way; with 80 MiB to send, the sim is then
  // stopped in the middle of it.
  auto progress = reports.Next();
  ASSERT_TRUE(progress && progress->code == WIROX_TRANSFER_PROGRESS);
  // Destroying the sim closes its connections and leaves its data folder on disk, which the
  // restarted one carries on with.
  sim_.reset();
  const Report failure = reports.Next(WIROX_TRANSFER_PROGRESS).value_or(Report{});
  ASSERT_EQ(failure.code, WIROX_TRANSFER_FAILED);
  EXPECT_EQ(failure.parameter, WIROX_RESULT_NETWORK);
  int fileId = 0;
  EXPECT_EQ(WIROX_ULGetDestFileID(handle, &fileId), WIROX_ERR_STATE);
  // Finished uploads get folders of their own here, so an entry other than "partial" would be a
  // cut file passed off as whole.
  for (const auto& entry : fs::directory_iterator(dir_ / "sim" / "uploads")) {
    EXPECT_TRUE(entry.path().filename() == "partial") << entry.path();
  }
  // Stopped but not closed: the same handle starts the upload again after the restart.
  WIROX_ULStopUpload(handle);

  StartSim(1, port);
  // The client logs in again by itself, without a new login call. Reports of its attempts to
  // connect may come first and are skipped.
  ASSERT_EQ(LoginReports().Next(WIROX_LOGIN_CONNECTING).value_or(Report{-1, 0}).code, WIROX_LOGIN_SUCCESS);
  // A new inbox, so that a progress report left from the first run cannot pass for the first one
  // of the second.
  Reports again;
  WIROX_ULSetUploadMsgCB(handle, &again, OnMessage);
  ASSERT_EQ(WIROX_ULStartUpload(handle), WIROX_OK);
  auto first = again.Next();
  ASSERT_TRUE(first);
  if (first->code == WIROX_TRANSFER_PROGRESS) {
    // Anything above 0 in the first report means that the upload did not begin again from nothing.
    EXPECT_GT(first->parameter, 0);  // the part the stopped sim had kept
    first = again.Next(WIROX_TRANSFER_PROGRESS);
  }
  ASSERT_TRUE(first);
  ASSERT_EQ(first->code, WIROX_TRANSFER_FINISHED);
  char name[260] = {};
  ASSERT_EQ(WIROX_ULGetDestFileName(handle, &fileId, name), WIROX_OK);
  WIROX_ULCloseUpload(handle);
  EXPECT_EQ(wiroxwire::Md5::Of(ReadAll(StoredFile(name))), wiroxwire::Md5::Of(bytes));
}

// ---- device jobs and configuration ----

TEST_F(FarEndTest, DeviceTransfersReportProgressAndTheFailuresOfTheirDevices) {
  Login();
  int fileId = 0;
  std::string name;
  ASSERT_NO_FATAL_FAILURE(UploadSmallFile(&fileId, &name));
  // One device for each outcome: one that is online and takes jobs, one whose id ends in 7 and
  // refuses, and one that is switched offline below.
  const std::string online = AcceptingDevice();
  const std::string refusing =
      FindDevice([](const qorvisim::SimVehicle&, const qorvisim::SimDevice& d) { return d.id % 10 == 7; }).idno;
  const qorvisim::SimVehicle& last = fleet_.vehicles.back();
  const std::string offline = last.devices.front().idno;
  sim_->SetOnline(offline, false);
  char info[WIROX_UPGRADE_INFO_SIZE] = {};
  const fs::path firmware = dir_ / "fw.bin";
  // The upgrade cases need a file that starts with a valid upgrade header; the small XML file
  // serves as the one that is none.
  WriteAll(firmware, wiroxwire::UpgradeHeader{1, 3, "MDVR V3.0"}.Bytes() + "firmware");
  int upgradeId = 0;
  std::string upgradeName;
  ASSERT_EQ(UploadParamFile(firmware, &upgradeId, &upgradeName).code, WIROX_TRANSFER_FINISHED);
  // `fileId` and `fileName` are what the server returned for an upload. The unknown file is made
  // by adding 100 to a real id while the name stays right.
  struct Case {
    const char* name;
    std::string idno;
    int fileId;
    std::string fileName;
    int simResult;
    bool upgrade;
    Report expected;
  } cases[] = {
      {"file to an online device", online, fileId, name, 0, false, {WIROX_TRANSFER_FINISHED, 0}},
      {"upgrade of an online device", online, upgradeId, upgradeName, 0, true, {WIROX_TRANSFER_FINISHED, 0}},
      {"upgrade with a file that is none", online, fileId, name, 0, true,
       {WIROX_TRANSFER_FAILED, WIROX_RESULT_BAD_PARAMETER}},
      {"offline device", offline, fileId, name, 0, false, {WIROX_TRANSFER_FAILED, WIROX_RESULT_DEVICE_OFFLINE}},
      {"refusing device", refusing, upgradeId, upgradeName, 0, true, {WIROX_TRANSFER_FAILED, WIROX_RESULT_DEVICE_REFUSED}},
      {"unknown device", "NOSUCH", fileId, name, 0, false, {WIROX_TRANSFER_FAILED, WIROX_RESULT_NO_DEVICE}},
      {"unknown file", online, fileId + 100, name, 0, false, {WIROX_TRANSFER_FAILED, WIROX_RESULT_NO_FILE}},
      {"server failure", online, upgradeId, upgradeName, 9, true, {WIROX_TRANSFER_FAILED, 9}},
  };
  for (const Case& c : cases) {
    // At 0 the device and the file decide the outcome; another value, such as 9, must come back
    // unchanged as the failure's parameter.
    sim_->Update([&](qorvisim::SimSettings& s) { s.jobResult = c.simResult; });
    void* handle = nullptr;
    int progress = 0;
    Report report;
    if (c.upgrade) {
      ASSERT_EQ(WIROX_DUOpenDevUpgrade(&handle, c.idno.c_str(), info, c.fileId, c.fileName.c_str()), WIROX_OK);
      report = RunJob(handle, WIROX_DUSetDevUpMsgCB, WIROX_DUStartDevUpgrade, WIROX_DUStopDevUgprade,
                      WIROX_DUCloseDevUpgrade, &progress);
    } else {
      ASSERT_EQ(WIROX_DUOpenDevUploadFile(&handle, c.idno.c_str(), 102, 0, c.fileId, c.fileName.c_str()), WIROX_OK);
      // As the area upload does: a file transfer ended with the upgrade's calls.
      report = RunJob(handle, WIROX_DUSetDevUploadFileMsgCB, WIROX_DUStartDevUploadFile, WIROX_DUStopDevUgprade,
                      WIROX_DUCloseDevUpgrade, &progress);
    }
    EXPECT_EQ(report.code, c.expected.code) << c.name;
    EXPECT_EQ(report.parameter, c.expected.parameter) << c.name;
    if (c.expected.code == WIROX_TRANSFER_FINISHED) {
      EXPECT_EQ(progress, 11) << c.name;  // 0, 10, ..., 100
    }
  }
}

TEST_F(FarEndTest, ADeviceTransferEndsWhenTheConnectionDrops) {
  Login();
  int fileId = 0;
  std::string name;
  ASSERT_NO_FATAL_FAILURE(UploadSmallFile(&fileId, &name));
  // The connection is cut when the job is half done.
  sim_->Update([](qorvisim::SimSettings& s) { s.jobDropPercent = 50; });
  const std::string idno = AcceptingDevice();
  void* handle = nullptr;
  ASSERT_EQ(WIROX_DUOpenDevUploadFile(&handle, idno.c_str(), 1, 0, fileId, name.c_str()), WIROX_OK);
  Report report = RunJob(handle, WIROX_DUSetDevUploadFileMsgCB, WIROX_DUStartDevUploadFile, WIROX_DUStopDevUploadFile,
                         WIROX_DUCloseDevUploadFile);
  EXPECT_EQ(report.code, WIROX_TRANSFER_FAILED);
  // A device job is not taken up again after a lost connection, unlike an upload: it ends with the
  // network result.
  EXPECT_EQ(report.parameter, WIROX_RESULT_NETWORK);
}

TEST_F(FarEndTest, AConfigurationIsDownloadedWrittenBackAndDownloadedAgain) {
  Login();
  const std::string idno = AcceptingDevice();
  // Runs one download to its end and returns the bytes collected, with the final report in `end`.
  // Inbox and buffer are local, so the handle is closed before they go away.
  auto download = [&](Report* end) {
    Reports reports;
    Config config;
    void* handle = nullptr;
    EXPECT_EQ(WIROX_DLOpenGetDevCfg(&handle, idno.c_str()), WIROX_OK);
    WIROX_DLSetGetDCfgMsgCB(handle, &reports, OnMessage);
    WIROX_DLSetGetDCfgDataCB(handle, &config, OnConfigData);
    EXPECT_EQ(WIROX_DLStartGetDevCfg(handle), WIROX_OK);
    *end = reports.Next(WIROX_GETCFG_RUNNING).value_or(Report{-100, 0});
    WIROX_DLStopGetDevCfg(handle);
    WIROX_DLCloseGetDevCfg(handle);
    return config.bytes;
  };
  Report end;
  const std::string placeholder = download(&end);
  EXPECT_EQ(end.code, WIROX_GETCFG_FINISHED);
  // The first configuration names its own device, which shows that it was made for the device
  // asked for.
  EXPECT_NE(placeholder.find("IDNO=" + idno), std::string::npos);

  const fs::path local = dir_ / "changed.cfg";
  // Keeps the original text and adds a value of 100000 characters, so that a large configuration
  // has to make the way there and back.
  const std::string changed = placeholder + "[Extra]\r\nValue=" + std::string(100000, 'x') + "\r\n";
  WriteAll(local, changed);
  int fileId = 0;
  std::string name;
  ASSERT_EQ(UploadParamFile(local, &fileId, &name).code, WIROX_TRANSFER_FINISHED);
  void* write = nullptr;
  // Writing takes two steps: the file is uploaded to the server first, then the device is told to
  // take it by the id and name of that upload.
  ASSERT_EQ(WIROX_ULOpenSetDevCfg(&write, idno.c_str(), fileId, name.c_str()), WIROX_OK);
  Report written = RunJob(write, WIROX_ULSetSetDCfgMsgCB, WIROX_ULStartSetDevCfg, WIROX_ULStopSetDevCfg,
                          WIROX_ULCloseSetDevCfg);
  ASSERT_EQ(written.code, WIROX_TRANSFER_FINISHED);
  // The second download must return the written bytes exactly, which shows that the write reached
  // the device's configuration.
  EXPECT_TRUE(download(&end) == changed);
  EXPECT_EQ(end.code, WIROX_GETCFG_FINISHED);

  // Taken offline only now, after the same device has proved that it answers.
  sim_->SetOnline(idno, false);
  download(&end);
  EXPECT_EQ(end.code, WIROX_GETCFG_FAILED);
  EXPECT_EQ(end.parameter, WIROX_RESULT_DEVICE_OFFLINE);
}

// ---- upgrade file headers ----

TEST_F(FarEndTest, UpgradeFileHeadersAreReadOrRefused) {
  // Builds a file of header and a few bytes of firmware; version 1 is the one the reader accepts.
  auto header = [](int32_t module, const std::string& text, uint32_t version = 1) {
    return wiroxwire::UpgradeHeader{version, module, text}.Bytes() + "firmware";
  };
  struct Case {
    const char* name;
    std::string bytes;
    int expected;
  } cases[] = {
      {"upgrade file", header(3, "T6-V2.1.0-20260301"), WIROX_OK},
      {"text of 48 bytes is cut", header(1, std::string(60, 'A')), WIROX_OK},
      {"firmware of many reads", header(3, "T6") + std::string(200000, 'a') + std::string(100001, 'b'), WIROX_OK},
      {"other version", header(1, "X", 2), WIROX_ERR_NOT_UPGRADE_FILE},
      {"unknown module", header(2, "X"), WIROX_ERR_NOT_UPGRADE_FILE},
      {"no mark", "not an upgrade file at all, just some text that is long enough", WIROX_ERR_NOT_UPGRADE_FILE},
      {"too short", "QVUP", WIROX_ERR_NOT_UPGRADE_FILE},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / "upgrade.bin";
    // Each case replaces the file of the one before.
    WriteAll(path, c.bytes);
    char info[WIROX_UPGRADE_INFO_SIZE];
    char infoEx[WIROX_UPGRADE_INFO_EX_SIZE];
    EXPECT_EQ(WIROX_GetDevUpgradeFileInfoW(path.wstring().c_str(), info), c.expected) << c.name;
    EXPECT_EQ(WIROX_GetDevUpgradeFileInfoExW(path.wstring().c_str(), infoEx), c.expected) << c.name;
    // The two buffers are not initialised and are read only after a success, so refused files end
    // here.
    if (c.expected != WIROX_OK) continue;
    // The text starts at byte 12 of the file and has room for 48 bytes. The result keeps at most
    // 47 and a terminator, so a text of 60 letters comes back as 47.
    EXPECT_EQ(std::string(info, strnlen(info, 48)), c.bytes.substr(12, std::min<size_t>(47, strnlen(c.bytes.c_str() + 12, 48)))) << c.name;
    // The module number is at byte 8 of the file. The plain record has it after the text, at 48,
    // and the extended one has it first, at 0.
    EXPECT_EQ(IntAt(std::string(info, sizeof(info)), 48), IntAt(c.bytes, 8)) << c.name;
    EXPECT_EQ(IntAt(std::string(infoEx, sizeof(infoEx)), 0), IntAt(c.bytes, 8)) << c.name;
    uint64_t size;
    // The extended record has the whole file's size, header included, as eight bytes at 52,
    // followed by the 16 raw bytes of its MD5 from 60 to 75.
    std::memcpy(&size, infoEx + 52, 8);
    EXPECT_EQ(size, c.bytes.size()) << c.name;
    std::string digest;
    for (int i = 60; i < 76; ++i) {
      char hex[3];
      // The cast keeps a byte above 0x7f from being widened as a negative number, which would
      // print 0xe1 as "ffffffe1" and leave "ff" after the cut to two digits.
      std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned char>(infoEx[i]));
      digest += hex;
    }
    EXPECT_EQ(digest, wiroxwire::Md5::Of(c.bytes)) << c.name;
  }
  char info[WIROX_UPGRADE_INFO_SIZE];
  // A file that cannot be read gives the same code as one that is no upgrade file; only a null
  // path counts as a wrong argument.
  EXPECT_EQ(WIROX_GetDevUpgradeFileInfoW((dir_ / "missing").wstring().c_str(), info), WIROX_ERR_NOT_UPGRADE_FILE);
  EXPECT_EQ(WIROX_GetDevUpgradeFileInfoW(nullptr, info), WIROX_ERR_ARGUMENT);
}

}  // namespace
