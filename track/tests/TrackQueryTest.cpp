// Track points: the distance rules on hand-made points, and a day of a
// vehicle's track queried from an in-process qorvi-sim.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "SimServer.h"
#include "TrackDistance.h"
#include "TrackPointIntake.h"
#include "TrackTestTime.h"
#include "TrackSearch.h"
#include "TrackSimSuite.h"
#include "UnitText.h"
#include "jobhive.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

// Checks track points in two ways. The distance and jump rules run on points made here, with
// results that can be worked out by hand. The rest goes through CTrackSearch, which queries the
// simulated server and fills a CTrackPointIntake; the intake's messages land in recorder windows,
// and the tests pump messages until the end message comes. The simulator and login are shared by
// the query tests, so a test that changes their settings has to put them back.
_VehicleTrack_S Point(int seconds, int lng, int lat, uint32_t mileage = 0, bool valid = true) {
  _VehicleTrack_S point = {};
  point.Gps.Time = TrackTestTime(seconds);
  point.Gps.nLongitude = lng;
  point.Gps.nLatitude = lat;
  point.Gps.uMileage = mileage;
  point.Gps.nStatus[0] = valid ? 1 : 0;
  return point;
}

// Micro-degrees of latitude for `metres` due north.
int NorthOf(int lat, double metres) {
  // A degree is about 111319.5 m on this sphere, so 500 m gives 4491.6 and is rounded to 4492
  // micro-degrees. One micro-degree is about 0.11 m, which is the precision of the made points.
  return lat + static_cast<int>(std::lround(metres / (6378137.0 * 3.1415927410125732 / 180.0) * 1e6));
}

TEST(TrackDistanceTest, HaversineAgreesWithAKnownDistance) {
  // One degree of longitude on the equator of the 6378.137 km sphere.
  const _VehicleTrack_S a = Point(0, 0, 0), b = Point(0, 1000000, 0);
  EXPECT_NEAR(HaversineMetres(a, b), 111319.5, 1.0);
  EXPECT_DOUBLE_EQ(HaversineMetres(a, b), HaversineMetres(b, a));
}

TEST(TrackDistanceTest, MovesFasterThanSixtyMetresASecondAreJumps) {
  const int lat = 22500000, lng = 114000000;
  // The limit in 2 s is 120 m: 121 m is 60.5 m/s and a jump, 119 m is 59.5 m/s and not. With no
  // time between the points there is no speed and no jump, however far apart they are. Going back
  // in time counts by the size of the difference, here 100 m/s.
  struct Case {
    const char* name;
    int seconds;
    double metres;
    int jump;
  } cases[] = {
      {"same time, far apart", 0, 50000, 0},
      {"121 m in 2 s", 2, 121, 1},
      {"119 m in 2 s", 2, 119, 0},
      {"same place", 5, 0, 0},
      {"backwards in time, fast", -2, 200, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at second 100, so the case that goes back 2 s still has a time after the base.
    const _VehicleTrack_S before = Point(100, lng, lat);
    const _VehicleTrack_S after = Point(100 + c.seconds, lng, NorthOf(lat, c.metres));
    EXPECT_EQ(TrackJumpFlag(before, after), c.jump);
  }
}

// Points appended as the intake does, each given its distance after it joins.
std::vector<uint32_t> LiveDistances(std::vector<_VehicleTrack_S> points, int* gpsMode) {
  // The points came in by value, so the distances are written into this copy and the case's own
  // points stay as they were for the other way of counting.
  std::vector<_VehicleTrack_S*> list;
  for (_VehicleTrack_S& point : points) {
    list.push_back(&point);
    // The point is already the last in the list, so its own index is passed. An invalid point
    // joins the list too but gets no distance.
    if (IsTrackPointValid(point)) AddTrackDistance(list, static_cast<int>(list.size()) - 1, *gpsMode);
  }
  std::vector<uint32_t> out;
  for (const _VehicleTrack_S& point : points) out.push_back(point.uDistance);
  return out;
}

// Points converted from an old file: the distance before appending.
std::vector<uint32_t> FileDistances(std::vector<_VehicleTrack_S> points, int* gpsMode) {
  std::vector<_VehicleTrack_S*> list;
  for (_VehicleTrack_S& point : points) {
    // Here the list holds only the earlier points while the distance is found; the point joins
    // afterwards.
    if (IsTrackPointValid(point)) TrackPointDistance(list, point, *gpsMode);
    list.push_back(&point);
  }
  std::vector<uint32_t> out;
  for (const _VehicleTrack_S& point : points) out.push_back(point.uDistance);
  return out;
}

TEST(TrackDistanceTest, CumulativeDistanceFollowsTheCounterOrTheGreatCircle) {
  const int lng = 114000000, lat = 22500000;
  const int lat1 = NorthOf(lat, 500), lat2 = NorthOf(lat, 1200);
  // Each step is cut to whole metres before it is added, so the expected total is the sum of two
  // cut steps, not the cut sum.
  const uint32_t step1 = static_cast<uint32_t>(HaversineMetres(Point(0, lng, lat), Point(0, lng, lat1)));
  const uint32_t step2 = static_cast<uint32_t>(HaversineMetres(Point(0, lng, lat1), Point(0, lng, lat2)));
  // With a counter the distance is its difference: 5600 - 5000 = 600, then 6000 - 5000 = 1000. A
  // zero counter at the start selects the great circle, and the later 9000 does not switch back.
  // For the counter that falls from 5600 to 400 the two ways differ: the live one stays at 600,
  // the file one adds the new reading and gets 1000.
  struct Case {
    const char* name;
    std::vector<_VehicleTrack_S> points;
    std::vector<uint32_t> live, file;
    int liveGps, fileGps;
  } cases[] = {
      {"counter",
       {Point(0, lng, lat, 5000), Point(60, lng, lat1, 5600), Point(120, lng, lat2, 6000)},
       {0, 600, 1000},
       {0, 600, 1000},
       0,
       0},
      {"no counter at the start: great circle for the whole track",
       {Point(0, lng, lat, 0), Point(60, lng, lat1, 0), Point(120, lng, lat2, 9000)},
       {0, step1, step1 + step2},
       {0, step1, step1 + step2},
       1,
       1},
      {"an invalid point gets nothing and is skipped",
       {Point(0, lng, lat, 5000), Point(60, lng, lat1, 5300, false), Point(120, lng, lat2, 6000)},
       {0, 0, 1000},
       {0, 0, 1000},
       0,
       0},
      {"a restarted counter",
       {Point(0, lng, lat, 5000), Point(60, lng, lat1, 5600), Point(120, lng, lat2, 400)},
       {0, 600, 600},
       {0, 600, 1000},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each way has its own mode, starting at 0, because the mode found on the way decides how
    // later points are measured.
    int liveGps = 0, fileGps = 0;
    EXPECT_EQ(LiveDistances(c.points, &liveGps), c.live);
    EXPECT_EQ(liveGps, c.liveGps);
    EXPECT_EQ(FileDistances(c.points, &fileGps), c.file);
    EXPECT_EQ(fileGps, c.fileGps);
  }
}

SYSTEMTIME Day(int year, int month, int day, int hour = 0) {
  SYSTEMTIME time = {};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  return time;
}

class TrackQueryTest : public TrackSimSuite<TrackQueryTest> {
 protected:
  static void SetUpTestSuite() { StartSim("trackquery", 3); }

  void SetUp() override {
    // The login happens once for the suite; if it failed, each test stops here instead of waiting
    // for answers that can't come.
    ASSERT_TRUE(started_);
    intake_.SetWindows(control_.hwnd(), parent_.hwnd());
  }

  std::string Idno(int vehicle) const { return login_->GetFleet().vehicles[vehicle].devices.front().idno; }

  void Start(const std::string& idno, const SYSTEMTIME& begin, const SYSTEMTIME& end) {
    search_.SetParam(CString(idno.c_str()), begin, end, 0, 0, 1);
    search_.Start();
  }

  // The query's end message: code and parameter.
  std::pair<WPARAM, LPARAM> WaitForEnd() {
    EXPECT_TRUE(qt::PumpUntil([&] { return control_.Count(WM_TRACK_QUERY_MSG) > 0; }, 120000));
    // After a timeout there may be no message, so zeros are returned rather than the front of an
    // empty list. The first message counts, which is why a test with several queries clears the
    // recorder before each one.
    const auto messages = control_.MessagesOf(WM_TRACK_QUERY_MSG);
    if (messages.empty()) return {0, 0};
    return {messages.front().wParam, messages.front().lParam};
  }

  qt::MessageRecorder control_;
  qt::MessageRecorder parent_;
  CTrackPointIntake intake_;
  // Keeps a pointer to the intake, so it is declared after it and is destroyed before it.
  CTrackSearch search_{&intake_};
};

// Room is made ahead for the points a server announces, but only so far: a
// total no memory holds still takes the points in as they come.
TEST(TrackIntakeTest, AnAnnouncedTotalBeyondMemoryStillTakesThePointsIn) {
  JOBHIVE_InitialzieWorkThreadJobHive(1);  // brings the made room into memory, as in the client
  qt::MessageRecorder control;
  CTrackPointIntake intake;
  intake.SetWindows(control.hwnd(), control.hwnd());
  // At 160 bytes a point, the first total would need about 344 GB. The second is more than
  // arrives, and the third is exact.
  for (const int total : {INT32_MAX, 5000, 3}) {
    SCOPED_TRACE(total);
    intake.OnTrackCount(TrackCountRecord{total, 0, 0});
    for (int i = 0; i < 3; ++i) {
      std::vector<uint8_t> record(TrackLibRecord::kSize);
      // Three bytes take in the closing zero.
      std::memcpy(record.data() + TrackLibRecord::kVehiIdno, "V1", 3);
      std::memcpy(record.data() + TrackLibRecord::kDevIdno, "D1", 3);
      const _VehicleTrack_S point = Point(i, 116300000 + i * 10, 39900000);
      std::memcpy(record.data() + TrackLibRecord::kGps, &point.Gps, sizeof(point.Gps));
      intake.OnTrackData(record.data());
    }
    ASSERT_EQ(intake.GetPointCount(), 3);
    // The announced total is kept as it came, even when only three points follow.
    EXPECT_EQ(intake.GetTotal(), total);
    EXPECT_EQ(intake.GetPoint(2)->Gps.nLongitude, 116300020);
    EXPECT_STREQ(intake.GetPoint(0)->szDevIDNO, "D1");
    // The intake is used for all three totals, so each round has to start empty.
    intake.ClearPoints();
  }
  JOBHIVE_UninitialzieWorkThreadJobHive(5000);
}

TEST_F(TrackQueryTest, ADayOfTrackComesInOrderWithJumpsAndDistances) {
  Start(Idno(0), Day(2026, 12, 1), Day(2026, 12, 2));
  const auto end = WaitForEnd();
  ASSERT_EQ(end.first, static_cast<WPARAM>(WIROX_QUERY_FINISHED));
  search_.Stop();

  const std::vector<_VehicleTrack_S*> points = intake_.CopyPoints();
  ASSERT_GT(points.size(), 1000u);
  EXPECT_TRUE(intake_.IsTotalKnown());
  EXPECT_EQ(intake_.GetTotal(), static_cast<int>(points.size()));
  ASSERT_EQ(control_.Count(WM_TRACK_QUERY_COUNT), 1u);
  // The count message carries the announced total, and that must be the number of points that
  // really came.
  EXPECT_EQ(control_.MessagesOf(WM_TRACK_QUERY_COUNT)[0].wParam, points.size());
  EXPECT_EQ(control_.MessagesOf(WM_TRACK_LOAD_PERCENT).back().wParam, 100u);

  const _VehicleTrack_S* previous = nullptr;
  const _VehicleTrack_S* firstValid = nullptr;
  double greatCircle = 0;
  int valid = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const _VehicleTrack_S& point = *points[i];
    EXPECT_STREQ(point.szDevIDNO, Idno(0).c_str());
    if (i > 0) {
      // Equal times are allowed; only a step back would be wrong. Invalid points take part in the
      // order as well.
      EXPECT_LE(PackedTimeToTime(points[i - 1]->Gps.Time), PackedTimeToTime(point.Gps.Time)) << i;
    }
    if (!IsTrackPointValid(point)) {
      EXPECT_EQ(point.nJump, 0);
      EXPECT_EQ(point.uDistance, 0u);
      continue;
    }
    ++valid;
    // The jump is judged against the point directly before, valid or not, while the distance below
    // is taken from the last valid one.
    EXPECT_EQ(point.nJump, i == 0 ? 0 : TrackJumpFlag(*points[i - 1], point)) << i;
    if (previous != nullptr) {
      greatCircle += HaversineMetres(*previous, point);
      // The counter's difference is added to the last valid point's distance, so one wrong step
      // would show at its own index.
      EXPECT_EQ(point.uDistance, previous->uDistance + (point.Gps.uMileage - previous->Gps.uMileage)) << i;
    } else {
      firstValid = &point;
    }
    previous = &point;
  }
  ASSERT_GT(valid, 1000);
  EXPECT_EQ(intake_.IsGpsDistance(), 0);  // the sim's counters start above zero
  EXPECT_EQ(points[static_cast<size_t>(intake_.GetFirstGood())], firstValid);
  // The device's counter measures the same route as the great-circle steps.
  const double counted = previous->uDistance;
  EXPECT_GT(counted, 1000.0);
  // The summed great-circle steps may differ from the counter by 2 percent at most, 20 m in 1000.
  EXPECT_NEAR(greatCircle, counted, counted * 0.02);

  intake_.ClearPoints();
  EXPECT_EQ(intake_.GetPointCount(), 0);
  EXPECT_EQ(intake_.GetFirstGood(), -1);
}

TEST_F(TrackQueryTest, FailuresComeWithTheLibrarysCode) {
  // The first three queries are started and fail through the server's answer. The last is refused
  // by the library at the start, and its code must still arrive in an end message like the others.
  struct Case {
    const char* name;
    std::string idno;
    SYSTEMTIME begin, end;
    int simResult;
    LPARAM expected;
    int startResult;  // the library's answer to the start, when it refuses it
  } cases[] = {
      {"unknown vehicle", "NOSUCHDEVICE", Day(2026, 12, 1), Day(2026, 12, 2), 0, WIROX_RESULT_NO_DEVICE, WIROX_OK},
      {"end before begin", Idno(1), Day(2026, 12, 2), Day(2026, 12, 1), 0, WIROX_RESULT_BAD_PARAMETER, WIROX_OK},
      {"server failure", Idno(1), Day(2026, 12, 1), Day(2026, 12, 2), 7, 7, WIROX_OK},
      {"start refused", Idno(1), Day(2026, 12, 1), Day(2026, 12, 2), 0, WIROX_ERR_STATE, WIROX_ERR_STATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for every case, so the 7 of one doesn't reach the next.
    login_->Sim().Update([&](qorvisim::SimSettings& s) { s.trackResult = c.simResult; });
    wiroxhook::ClearResults();
    if (c.startResult != WIROX_OK) wiroxhook::SetResult("WIROX_VTStartVehiTrack", c.startResult);
    // WaitForEnd takes the first message it finds, which would otherwise be that of the case
    // before.
    control_.Clear();
    Start(c.idno, c.begin, c.end);
    const auto end = WaitForEnd();
    EXPECT_EQ(end.first, static_cast<WPARAM>(WIROX_QUERY_FAILED));
    // The server's own 7 comes through unchanged.
    EXPECT_EQ(end.second, c.expected);
    search_.Stop();
    EXPECT_EQ(intake_.GetPointCount(), 0);
  }
  wiroxhook::ClearResults();
  login_->Sim().Update([](qorvisim::SimSettings& s) { s.trackResult = 0; });
}

TEST_F(TrackQueryTest, AStoppedQueryDeliversNoMoreAndTheSameObjectSearchesAgain) {
  // Nineteen days, long enough that points should still be coming when the first have arrived and
  // the stop is asked for.
  Start(Idno(2), Day(2026, 11, 1), Day(2026, 11, 20));
  ASSERT_TRUE(qt::PumpUntil([&] { return intake_.GetPointCount() > 0; }, 60000));
  search_.Stop();
  // The search counts as ended at once, although its stop is still running on a worker.
  EXPECT_FALSE(search_.IsSearching());
  // The stop runs on a worker; once the count holds still, nothing more comes.
  int settled = -1;
  ASSERT_TRUE(qt::PumpUntil(
      [&] {
        // The count is settled when two readings 300 ms apart agree. The starting -1 equals no
        // count, so at least two readings are made.
        const int now = intake_.GetPointCount();
        const bool still = now == settled;
        settled = now;
        if (!still) Sleep(300);
        return still;
      },
      60000));
  // A further half second and a last pump give late points or a late end message the chance to
  // show up.
  Sleep(500);
  qt::PumpUntilIdle();
  EXPECT_EQ(intake_.GetPointCount(), settled);
  EXPECT_EQ(control_.Count(WM_TRACK_QUERY_MSG), 0u);

  // The intake still holds the points of the stopped query, which would make the last check pass
  // without a new one.
  intake_.ClearPoints();
  Start(Idno(2), Day(2026, 11, 1), Day(2026, 11, 1, 1));
  EXPECT_EQ(WaitForEnd().first, static_cast<WPARAM>(WIROX_QUERY_FINISHED));
  search_.Stop();
  EXPECT_GT(intake_.GetPointCount(), 0);
}

}  // namespace
