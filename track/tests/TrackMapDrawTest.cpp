// The replayed track on a map: stretches, points left out, gap pieces and the
// device filter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "SvrVersion.h"
#include "TrackMapDraw.h"
#include "TrackPointIntake.h"
#include "VehicleTrack.h"
#include "qt/Pump.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

// Draws hand-made tracks on a real map window and asks the map's test hook what arrived there. The
// points live in the fixture, and the drawing gets a list of pointers to them. A test makes the
// tracks first and then pushes points, passing the replay index, the first good index and the
// total. The last test leaves the map aside and feeds records to the device filter, which depends
// on the process-wide server version.
_VehicleTrack_S MapPoint(int i, bool valid = true, int jump = 0) {
  _VehicleTrack_S point = {};
  point.Gps.nStatus[0] = valid ? 1 : 0;
  point.Gps.nLongitude = 116397000 + i * 10;
  point.Gps.nLatitude = 39909000 + (i % 100) * 10;
  point.nJump = jump;
  return point;
}

class TrackMapDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A window class can be registered only once under its name in a process, so the static keeps
    // the first result for the tests that follow.
    static const bool registered = [] {
      WNDCLASSEXW info{};
      info.cbSize = sizeof(info);
      info.lpfnWndProc = DefWindowProcW;
      info.lpszClassName = L"TrackMapDrawTest";
      return RegisterClassExW(&info) != 0;
    }();
    ASSERT_TRUE(registered);
    container_ = CreateWindowExW(0, L"TrackMapDrawTest", L"map", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_EQ(MAP_InitMap(1, container_, 12, L"116.397", L"39.909", 1, L"default", 0, L"0,1,3,", &map_, 1), 0);
    draw_.SetMap(map_);
  }
  void TearDown() override {
    // Taken down in the reverse order of making: the tracks while the map exists, the map while
    // its window exists, then the messages still waiting.
    draw_.DeleteTracks();
    MAP_FreeMap(map_);
    DestroyWindow(container_);
    qt::PumpUntilIdle();
    // The version outlives the fixture, and the filter test changes it to 2.
    CSvrVersion::Set(1);
  }

  // The list points into the store, so it is rebuilt whenever the store is replaced; the store
  // must not grow in between.
  void SetPoints(std::vector<_VehicleTrack_S> points) {
    store_ = std::move(points);
    list_.clear();
    for (_VehicleTrack_S& point : store_) list_.push_back(&point);
  }
  int Total() const { return static_cast<int>(list_.size()); }

  HWND container_ = nullptr;
  HMAP map_ = nullptr;
  CTrackMapDraw draw_;
  std::vector<_VehicleTrack_S> store_;
  std::vector<_VehicleTrack_S*> list_;
};

TEST_F(TrackMapDrawTest, ALongTrackIsPushedInStretchesAsTheReplayReachesThem) {
  std::vector<_VehicleTrack_S> points;
  for (int i = 0; i < 25000; ++i) points.push_back(MapPoint(i));
  SetPoints(points);
  draw_.MakeTracks(1);
  const int track = draw_.GetTrack();
  ASSERT_GT(track, 0);
  // A stretch is 10000 points, and the next one is pushed when the replay index reaches the drawn
  // count. Index 5000 adds nothing, 10000 brings the count to 20000, and 20000 would make 30000
  // but stops at the 25000 there are.
  struct Step {
    int replayIndex;
    int drawn;
  } steps[] = {{0, 10000}, {5000, 10000}, {10000, 20000}, {19999, 20000}, {20000, 25000}, {24999, 25000}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.replayIndex);
    draw_.PushTrackPoints(list_, {}, step.replayIndex, 0, Total());
    EXPECT_EQ(draw_.GetDrawnIndex(), step.drawn);
    // All points are valid and free of jumps, so the map holds exactly as many as were drawn; a
    // stretch pushed twice would show as a higher count.
    EXPECT_EQ(vuzhook::TrackPointCount(track), step.drawn);
  }
  draw_.DeleteTracks();
  EXPECT_EQ(draw_.GetTrack(), 0);
  EXPECT_EQ(draw_.GetDrawnIndex(), 0);
}

TEST_F(TrackMapDrawTest, InvalidPointsAndJumpsAreNotDrawnAndNothingBeforeTheFirstGoodPoint) {
  SetPoints({MapPoint(0, false), MapPoint(1), MapPoint(2, true, 1), MapPoint(3), MapPoint(4, false), MapPoint(5)});
  draw_.MakeTracks(-1);
  draw_.PushTrackPoints(list_, {}, 0, 1, Total());
  EXPECT_EQ(draw_.GetDrawnIndex(), 0) << "the replay has not reached the first good point";
  draw_.PushTrackPoints(list_, {}, 1, 1, Total());
  // Of the six points, 0 and 4 are invalid and 2 is a jump, which leaves 1, 3 and 5.
  EXPECT_EQ(vuzhook::TrackPointCount(draw_.GetTrack()), 3);
}

TEST_F(TrackMapDrawTest, EachRunOfInvalidFixesGetsOneRedPiece) {
  // Two runs of invalid fixes: 1 and 2 together, then 5 alone.
  SetPoints({MapPoint(0), MapPoint(1, false), MapPoint(2, false), MapPoint(3), MapPoint(4), MapPoint(5, false),
             MapPoint(6)});
  draw_.SetGapTracksEnabled(true);
  draw_.MakeTracks(1);
  // Forgets the calls made so far, so that only those of the push are counted.
  vuzhook::ClearCalls();
  draw_.PushTrackPoints(list_, {}, 0, 0, Total());
  std::vector<std::string> draws;
  for (const std::string& call : vuzhook::Calls()) {
    if (call.rfind("MAP_TKDrawPoint", 0) == 0) draws.push_back(call);
  }
  ASSERT_EQ(draws.size(), 3u) << "the track, then two gap pieces";
  int pieces = 0;
  for (const std::string& call : draws) {
    // The track's number follows the first space in the recorded call. The main track is passed
    // over, and what remains must be gap pieces.
    const int track = std::stoi(call.substr(call.find(' ') + 1));
    if (track == draw_.GetTrack()) continue;
    // Two points for either piece, although one run has two invalid fixes and the other has one.
    EXPECT_EQ(vuzhook::TrackPointCount(track), 2);
    ++pieces;
  }
  EXPECT_EQ(pieces, 2);
}

TEST_F(TrackMapDrawTest, TheDeviceFilterFollowsOneDeviceAtATime) {
  // The filter works under version 2; under version 1 it lets each device through, as the end of
  // this test shows.
  CSvrVersion::Set(2);
  auto devicePoint = [](const char* device, bool valid, int hour) {
    TrackDevicePoint point = {};
    std::strcpy(point.szDevIDNO, device);
    point.Gps.nStatus[0] = valid ? 1 : 0;
    point.Gps.nLongitude = point.Gps.nLatitude = valid ? 1000 : 0;
    point.Time.SetHour(static_cast<unsigned>(hour));
    return point;
  };
  struct Case {
    const char* device;
    bool valid;
    int hour;
    bool accepted;
  } cases[] = {
      {"A", true, 1, true},    // the first record decides the device
      {"B", true, 1, false},   // another device's valid fix
      {"A", false, 2, true},   // the current device loses its fix at 2:00
      {"B", false, 2, false},
      {"B", true, 5, false},   // three hours later: not yet long enough
      {"B", true, 12, true},   // ten hours after A's last good fix: B takes over
      {"A", true, 12, false},
      {"B", true, 13, true},
  };
  // The filter remembers the current device between records, so the cases only hold in this order.
  // A loses its fix at 2:00; B is refused three hours later and accepted after ten, and from then
  // on A is the one refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " at " + std::to_string(c.hour));
    EXPECT_EQ(draw_.FilterDevicePoint(devicePoint(c.device, c.valid, c.hour)), c.accepted);
  }
  draw_.ResetDeviceFilter();
  // After the reset the first record decides again: A is accepted although B was the current
  // device.
  EXPECT_TRUE(draw_.FilterDevicePoint(devicePoint("A", true, 14)));
  CSvrVersion::Set(1);
  EXPECT_TRUE(draw_.FilterDevicePoint(devicePoint("C", true, 14))) << "one device per vehicle: no filter";
}

}  // namespace
