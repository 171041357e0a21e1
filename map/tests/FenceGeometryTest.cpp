/*
 * Pins down the map projection and the point-to-segment distance with hand-checkable numbers. The
 * projection tests cover zone choice, axis order, ellipsoid choice and output replacement; the
 * distance test covers the special results at the segment ends.
 */
#include <gtest/gtest.h>

#include "FenceGeometry.h"

namespace {

struct ZoneCase {
  double longitude;
  int zone;
};

TEST(GaussKruger, ZoneNumbers) {
  // Zones are three degrees wide and 4.5 already starts zone 2. Zone 1 is the exception, reaching
  // from -1.4999 to 4.4999, and numbering continues below it with 0 and -1.
  const ZoneCase cases[] = {{116.4, 39}, {-1.4999, 1}, {0.0, 1}, {4.4999, 1}, {4.5, 2},
                            {-2.0, 0},   {-5.0, -1},   {54.37, 18}, {179.9, 60}};
  for (const ZoneCase& c : cases) EXPECT_EQ(GaussKrugerZone(c.longitude), c.zone) << c.longitude;
}

TEST(GaussKruger, CentralMeridianAndZoneMillions) {
  const FencePoint onMeridian{117.0, 0.0};
  double out[2];
  ProjectGaussKruger(&onMeridian, kEllipsoidWgs84, out);
  EXPECT_NEAR(out[0], 0.0, 1e-6);
  // Index 0 holds the northing and index 1 the easting with its zone in the millions: 117 is the
  // meridian of zone 39 (39 * 3), which gives 39500000.
  EXPECT_NEAR(out[1], 39 * 1000000.0 + 500000.0, 1e-6);

  // One degree of latitude on the central meridian near 40 degrees north.
  const FencePoint south{117.0, 39.5}, north{117.0, 40.5};
  double s[2], n[2];
  ProjectGaussKruger(&south, kEllipsoidWgs84, s);
  ProjectGaussKruger(&north, kEllipsoidWgs84, n);
  EXPECT_NEAR(n[0] - s[0], 111040.0, 100.0);

  // East of the central meridian the easting grows; west of it, it shrinks.
  const FencePoint east{117.5, 40.0}, west{116.5, 40.0};
  double e[2], w[2];
  ProjectGaussKruger(&east, kEllipsoidWgs84, e);
  ProjectGaussKruger(&west, kEllipsoidWgs84, w);
  EXPECT_NEAR(e[1] - 39500000.0, 42700.0, 200.0);
  // Points half a degree either side of the meridian must lie equally far from 39500000.
  EXPECT_NEAR(39500000.0 - w[1], e[1] - 39500000.0, 1e-6);
}

TEST(GaussKruger, EllipsoidsDifferAndUnknownOnesMeanWgs84) {
  const FencePoint point{116.4, 39.9};
  double wgs[2], krasovsky[2], iag[2], unknown[2];
  ProjectGaussKruger(&point, 0, wgs);
  ProjectGaussKruger(&point, 1, krasovsky);
  ProjectGaussKruger(&point, 2, iag);
  // 7 names no known ellipsoid and must give the same result as 0.
  ProjectGaussKruger(&point, 7, unknown);
  EXPECT_NE(wgs[0], krasovsky[0]);
  EXPECT_NE(wgs[0], iag[0]);
  EXPECT_EQ(wgs[0], unknown[0]);
  EXPECT_EQ(wgs[1], unknown[1]);
}

TEST(GaussKruger, ProjectPointsReplacesTheOutput) {
  std::vector<FencePoint> out = {{1, 2}, {3, 4}, {5, 6}};
  ProjectPoints({{116.4, 39.9}, {-2.0, 10.0}}, kEllipsoidWgs84, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(static_cast<int>(out[0].y) / 1000000, 39);
  EXPECT_EQ(static_cast<int>(out[1].y) / 1000000, 0);
}

struct SegmentCase {
  double a[2];
  double b[2];
  double p[2];
  double distance;
};

// Negative results are codes, not lengths: -1 for beyond a, -2 for beyond b. A caller must test
// the sign before comparing with a width, as -1 is below any positive width. In the degenerate
// case the offsets 3 and 4 give 5.
TEST(PointToSegmentDistance, Cases) {
  const SegmentCase cases[] = {
      {{0, 0}, {100, 0}, {50, 30}, 30},          // perpendicular foot inside the segment
      {{0, 0}, {100, 0}, {0, 40}, 40},           // right angle at a
      {{0, 0}, {100, 0}, {-10, 5}, -1},          // beyond a
      {{0, 0}, {100, 0}, {110, 5}, -2},          // beyond b
      {{0, 0}, {100, 0}, {100, 0.000001}, 0},    // on b
      {{0, 0}, {100, 0}, {0.000001, 0}, 0},      // on a
      {{5, 5}, {5, 5.000001}, {8, 9}, 5},        // degenerate segment: distance to b
  };
  for (const SegmentCase& c : cases) {
    EXPECT_NEAR(PointToSegmentDistance(c.a, c.b, c.p), c.distance, 1e-6) << c.p[0] << "," << c.p[1];
  }
}

}  // namespace
