#include <gtest/gtest.h>

#include "FenceCircle.h"
#include "FenceGeometry.h"
#include "FenceLine.h"

namespace {

constexpr double kEarthRadius = 6378137.0;

// The latitude reached by going north from latitude 0 by metres on the sphere.
double LatitudeAfter(double metres) { return metres / kEarthRadius * 180.0 / DegreesToRadians(180.0); }

TEST(FenceCircle, RadiusIsComparedWithDistancePlusOneHalf) {
  CFenceCircle circle;
  circle.SetCircle(54.0, 0.0, 1000.0);

  const FencePoint near{54.0, LatitudeAfter(999.4)};
  EXPECT_TRUE(circle.IsInside(&near));
  EXPECT_NEAR(circle.GetLastDistance(), 999.9, 1e-6);

  const FencePoint edge{54.0, LatitudeAfter(999.5)};
  EXPECT_FALSE(circle.IsInside(&edge));
  EXPECT_NEAR(circle.GetLastDistance(), 1000.0, 1e-6);

  EXPECT_EQ(circle.IsInFence(&near, 0), TRUE);
  EXPECT_EQ(circle.IsInFence(&near, 12345), TRUE);
  EXPECT_EQ(circle.IsInFence(&edge, -1), FALSE);
}

TEST(FenceCircle, HalfMetreRadiusContainsNothing) {
  CFenceCircle circle;
  circle.SetCircle(116.4, 39.9, 0.5);
  const FencePoint centre{116.4, 39.9};
  EXPECT_FALSE(circle.IsInside(&centre));
  EXPECT_DOUBLE_EQ(circle.GetLastDistance(), 0.5);
}

TEST(FenceCircle, DistanceAcrossLongitudeShrinksWithLatitude) {
  CFenceCircle circle;
  circle.SetCircle(116.0, 60.0, 100000.0);
  const FencePoint east{117.0, 60.0};
  EXPECT_TRUE(circle.IsInside(&east));
  EXPECT_NEAR(circle.GetLastDistance(), 55660.0, 100.0);  // half of a degree at the equator
}

// Route along a parallel near 40 degrees north; about 85 m per 0.001 degree of longitude.
const std::vector<FencePoint> kRoute = {{116.40, 40.0}, {116.41, 40.0}, {116.41, 40.01}};

struct CorridorCase {
  double longitude;
  double latitude;
  bool inside;
};

TEST(FenceLine, PointsWithinTheWidthOfASegment) {
  CFenceLine line;
  line.SetPoints(kRoute, 50.0);
  const CorridorCase cases[] = {
      {116.405, 40.0, true},      // on the first segment
      {116.405, 40.0003, true},   // about 33 m north of it
      {116.405, 40.0006, false},  // about 67 m north of it
      {116.41, 40.005, true},     // on the second segment
      {116.4104, 40.005, true},   // about 34 m east of it
      {116.399, 40.0001, false},  // past the start: beyond the end of the only segment there
      {116.41, 40.0106, false},   // past the end of the route
  };
  for (const CorridorCase& c : cases) {
    const FencePoint point{c.longitude, c.latitude};
    EXPECT_EQ(line.IsInside(&point), c.inside ? TRUE : FALSE) << c.longitude << "," << c.latitude;
  }
}

TEST(FenceLine, FewerThanTwoPointsContainNothing) {
  CFenceLine line;
  const FencePoint point{116.4, 40.0};
  EXPECT_FALSE(line.IsInside(&point));
  line.SetPoints({{116.4, 40.0}}, 50.0);
  EXPECT_FALSE(line.IsInside(&point));
}

TEST(FenceLine, FilterPointsAppendsThePointsInside) {
  CFenceLine line;
  line.SetPoints(kRoute, 50.0);
  std::vector<FencePoint> out = {{1, 1}};
  const std::vector<FencePoint> in = {{116.405, 40.0}, {116.405, 40.1}, {116.41, 40.005}};
  EXPECT_EQ(line.FilterPoints(in, out, 0), 3);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].x, 116.405);
  EXPECT_EQ(out[2].y, 40.005);
}

}  // namespace
