/*
 * Checks how device positions and drawn objects are converted between WGS-84, GCJ-02 and BD-09,
 * which the code numbers 0, 1 and 2. The target follows from the map type and the correction
 * switch in the shared configuration, so SetMap comes before each conversion. The conversion
 * library is loaded once for all tests here and freed after the last. Device positions are whole
 * micro-degrees, so converted values are compared with a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "ConfigSelvoINI.h"
#include "CoordConverterLib.h"
#include "GpsConvert.h"
#include "GpsRecords.h"
#include "MyMapInfo.h"
#include "qt/FleetFixture.h"

namespace {

constexpr double kMicro = 1000000.0;
// Micro-degree truncation on the way there and on the way back.
constexpr double kRoundTripDegrees = 2.0 / kMicro;

class CoordinateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const CString folder = CString(std::getenv("TEST_TMPDIR")) + L"coordinates/";
    CreateDirectoryW(folder, nullptr);
    // The configuration is pointed at a scratch folder before a test changes it through SetMap.
    CConfigSelvoINI::GetInstance()->SetFolder(folder, folder);
    ASSERT_TRUE(CoordConverterLib::GetInstance()->Load()) << "libQuorlen in the program folder";
  }
  static void TearDownTestSuite() { CoordConverterLib::GetInstance()->Free(); }
  void SetMap(int mapType, int gpsFix) {
    CConfigSelvoINI::GetInstance()->SetMapType(mapType);
    CConfigSelvoINI::GetInstance()->SetGpsFix(gpsFix);
  }
  // The cast cuts off instead of rounding, so a stored value can lie just below the one given. The
  // way back is therefore compared with the stored integers, not with the numbers in the table.
  static _GPSVehicleState State(double lng, double lat) {
    _GPSVehicleState state = {};
    state.Gps.nLongitude = static_cast<int>(lng * kMicro);
    state.Gps.nLatitude = static_cast<int>(lat * kMicro);
    return state;
  }
};

// A device's WGS-84 position ends in the map's datum and comes back through
// the conversion library within the truncation of micro-degrees.
TEST_F(CoordinateTest, DevicePositionsReachTheMapsDatumAndComeBack) {
  const struct {
    int mapType;
    double lng, lat;
    int system;              // the datum the position ends in
    double expectLng, expectLat;  // 0: not checked against a reference
  } cases[] = {
      {0, 116.404, 39.915, 1, 116.41024449916938, 39.91640428150164},
      {2, 116.404, 39.915, 1, 116.41024449916938, 39.91640428150164},
      {1, 116.404, 39.915, 0, 116.404, 39.915},  // a WGS-84 map: the report as it stands
      {3, 116.404, 39.915, 2, 116.41662724378733, 39.922699552216216},
      {0, 113.264385, 23.129112, 1, 0, 0},
      {3, 87.617733, 43.792818, 2, 0, 0},
      {0, 126.642464, 45.756967, 1, 0, 0},
      {3, 121.473701, 31.230416, 2, 0, 0},
      {0, 2.3522, 48.8566, 1, 2.3522, 48.8566},  // outside China GCJ-02 does not shift
  };
  for (const auto& c : cases) {
    SetMap(c.mapType, 1);
    _GPSVehicleState state = State(c.lng, c.lat);
    const _GPSVehicleState reported = state;
    CGpsConvert::ConvertStatusGps(1, &state);
    const double lng = state.Gps.nLongitude / kMicro, lat = state.Gps.nLatitude / kMicro;
    // Rows without reference values only have to move by more than 0.001 degrees, about 100 m. For
    // comparison, 116.404 goes to 116.410244 on a GCJ-02 map, a shift of 0.006.
    if (c.expectLng != 0) {
      EXPECT_NEAR(lng, c.expectLng, kRoundTripDegrees) << c.mapType << " " << c.lng;
      EXPECT_NEAR(lat, c.expectLat, kRoundTripDegrees) << c.mapType << " " << c.lng;
    } else {
      EXPECT_GT(std::hypot(lng - c.lng, lat - c.lat), 0.001) << "a point in China moves " << c.lng;
    }
    double backLng = 0, backLat = 0;
    // The system expected for the map type is passed in, so a position that ended in a different
    // datum would not come back to its start.
    CoordConverterLib::GetInstance()->ToWgs84(c.system, lng, lat, &backLng, &backLat);
    EXPECT_NEAR(backLng, reported.Gps.nLongitude / kMicro, kRoundTripDegrees) << c.mapType << " " << c.lng;
    EXPECT_NEAR(backLat, reported.Gps.nLatitude / kMicro, kRoundTripDegrees) << c.mapType << " " << c.lng;
    double againLng = 0, againLat = 0;
    CoordConverterLib::GetInstance()->FromWgs84(c.system, backLng, backLat, &againLng, &againLat);
    EXPECT_NEAR(againLng, lng, kRoundTripDegrees) << c.mapType << " " << c.lng;
  }
}

TEST_F(CoordinateTest, WithoutAPositionNothingIsMadeUp) {
  SetMap(3, 1);
  // A zero in either coordinate is enough to count as no position. Shifting it would turn the zero
  // into a small value that looks like a real place.
  for (const auto& point : {std::pair<double, double>{0, 0}, {116.404, 0}, {0, 39.915}}) {
    _GPSVehicleState state = State(point.first, point.second);
    const _GPSVehicleState reported = state;
    CGpsConvert::ConvertStatusGps(1, &state);
    EXPECT_EQ(state.Gps.nLongitude, reported.Gps.nLongitude) << point.first << "," << point.second;
    EXPECT_EQ(state.Gps.nLatitude, reported.Gps.nLatitude) << point.first << "," << point.second;
  }
}

TEST_F(CoordinateTest, WithTheCorrectionOffPositionsStandAsReported) {
  // Map type 3 would shift the point if the switch were on, so the unchanged values are due to the
  // switch alone.
  SetMap(3, 0);
  _GPSVehicleState state = State(116.404, 39.915);
  CGpsConvert::ConvertStatusGps(1, &state);
  EXPECT_EQ(state.Gps.nLongitude, 116404000);
  EXPECT_EQ(state.Gps.nLatitude, 39915000);
  double lng = 0, lat = 0;
  // The 0 says that nothing was converted, yet both outputs are filled with the input, so a caller
  // can use them either way.
  EXPECT_EQ(CGpsConvert::ConvertPoint(0, 116.404, 39.915, 2, &lng, &lat), 0);
  EXPECT_EQ(lng, 116.404);
  EXPECT_EQ(lat, 39.915);
}

TEST_F(CoordinateTest, OnlyRegisteredDevicesAreCorrected) {
  SetMap(0, 1);
  // The device is looked up by its idno, COORD-01, not by the name coord-car.
  qt::AddFleetVehicle("coord-car", {.idno = "COORD-01"});
  _GPSVehicleState known = State(116.404, 39.915);
  _GPSVehicleState unknown = known;
  CGpsConvert::ConvertDevStatusGps("COORD-01", &known);
  CGpsConvert::ConvertDevStatusGps("COORD-NONE", &unknown);
  EXPECT_NE(known.Gps.nLongitude, 116404000);
  EXPECT_EQ(unknown.Gps.nLongitude, 116404000);
  EXPECT_EQ(unknown.Gps.nLatitude, 39915000);
}

TEST_F(CoordinateTest, CurrentSystemFollowsTheMapType) {
  // Types 0 and 2 use GCJ-02 and type 3 uses BD-09; type 1 and also 4 and 5 give WGS-84.
  const int expected[] = {1, 0, 1, 2, 0, 0};
  for (int mapType = 0; mapType < 6; ++mapType) {
    SetMap(mapType, 1);
    EXPECT_EQ(CGpsConvert::GetCurrentCoordType(), expected[mapType]) << mapType;
  }
}

TEST_F(CoordinateTest, ObjectsAreDrawnInTheMapsSystemAndWrittenInWgs84) {
  SetMap(3, 1);
  _tagMyMapInfo drawn{};
  drawn.Info.nType = 2;
  drawn.Info.wCoordType = 2;  // drawn on a BD-09 map
  drawn.Points = {{116.41662f, 39.92270f}, {116.50f, 40.00f}};
  _tagMyMapInfo onMap = drawn;
  // The result is the map's system, 2, whether or not points had to move, so the points are
  // checked as well.
  EXPECT_EQ(CGpsConvert::ConvertObjectToMap(&onMap), 2);
  EXPECT_EQ(onMap.Points, drawn.Points) << "already in the map's system";
  _tagMyMapInfo forDevices = drawn;
  CoordConverterLib::GetInstance()->ConvertObjectToWgs84(&forDevices);
  ASSERT_EQ(forDevices.Points.size(), 2u);
  // Object points are floats, which near 116 step by about 0.000008 degrees, so the tolerance is
  // wider than for device positions.
  EXPECT_NEAR(forDevices.Points[0].first, 116.404, 1e-4) << "both corners leave BD-09";
  EXPECT_NEAR(forDevices.Points[0].second, 39.915, 1e-4);
  EXPECT_GT(std::fabs(forDevices.Points[1].first - 116.50f), 0.001);
  EXPECT_EQ(forDevices.Info.wCoordType, 2) << "the system field is left as it was";

  // The same numbers are now declared as WGS-84, so only the system field differs from the case
  // above that left them alone.
  _tagMyMapInfo wgs = drawn;
  wgs.Info.wCoordType = 0;
  EXPECT_EQ(CGpsConvert::ConvertObjectToMap(&wgs), 2);
  EXPECT_GT(std::fabs(wgs.Points[0].first - drawn.Points[0].first), 0.001) << "WGS-84 points move onto BD-09";
}

}  // namespace
