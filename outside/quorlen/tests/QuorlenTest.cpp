#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Datum.h"
#include "Quorlen.h"
#include "quorlen_testhook.h"

namespace {

using Fn = int (*)(double, double, double*, double*);

// Published outputs of the common open implementations of the transforms,
// taken at Tian'anmen (116.404, 39.915) and Beijing railway station.
// Forward transforms are closed formulas and agree to 1e-9 degrees; the
// published inverses are one-step approximations, so ours (iterated to the
// exact inverse) agree with them to about a metre.
struct Reference {
  const char* name;
  Fn fn;
  double lat, lng;
  double expectLat, expectLng;
  double tolerance;
};

const Reference kReferences[] = {
    {"GPS2GG", QN_GPS2GG, 39.915, 116.404, 39.91640428150164, 116.41024449916938, 1e-9},
    {"GG2BD", QN_GG2BD, 39.915, 116.404, 39.92133699351021, 116.41036949371029, 1e-9},
    {"GPS2BD", QN_GPS2BD, 39.915, 116.404, 39.922699552216216, 116.41662724378733, 1e-9},
    {"BD2GG", QN_BD2GG, 39.915, 116.404, 39.90865673957631, 116.39762729119315, 1e-5},
    {"GG2GPS", QN_GG2GPS, 39.915, 116.404, 39.91359571849836, 116.39775550083061, 1e-5},
    {"BD2GPS station", QN_BD2GPS, 39.90851, 116.43351, 39.90105, 116.42079, 2e-5},
};

TEST(Quorlen, MatchesPublishedReferencePoints) {
  for (const Reference& ref : kReferences) {
    double lat = 0, lng = 0;
    ASSERT_EQ(ref.fn(ref.lat, ref.lng, &lat, &lng), 0) << ref.name;
    EXPECT_NEAR(lat, ref.expectLat, ref.tolerance) << ref.name;
    EXPECT_NEAR(lng, ref.expectLng, ref.tolerance) << ref.name;
  }
}

TEST(Quorlen, InversesUndoTheForwardTransformsAcrossChina) {
  struct Pair {
    Fn forward, inverse;
  };
  const Pair pairs[] = {{QN_GPS2GG, QN_GG2GPS}, {QN_GPS2BD, QN_BD2GPS}, {QN_GG2BD, QN_BD2GG}};
  const double points[][2] = {{22.54, 113.93}, {31.23, 121.47}, {43.82, 87.61}, {18.25, 109.51}, {45.75, 126.63}};
  for (const Pair& pair : pairs) {
    for (const auto& point : points) {
      double lat = 0, lng = 0, backLat = 0, backLng = 0;
      ASSERT_EQ(pair.forward(point[0], point[1], &lat, &lng), 0);
      EXPECT_GT(std::hypot(lat - point[0], lng - point[1]), 1e-4) << "a point in China is shifted";
      ASSERT_EQ(pair.inverse(lat, lng, &backLat, &backLng), 0);
      EXPECT_NEAR(backLat, point[0], 1e-9);
      EXPECT_NEAR(backLng, point[1], 1e-9);
    }
  }
}

TEST(Quorlen, PointsOutsideChinaKeepTheirGcjPosition) {
  const double points[][2] = {{48.8566, 2.3522}, {35.6895, 139.6917}, {-33.87, 151.21}, {0.0, 0.0}};
  for (const auto& point : points) {
    double lat = 0, lng = 0;
    ASSERT_EQ(QN_GPS2GG(point[0], point[1], &lat, &lng), 0);
    EXPECT_DOUBLE_EQ(lat, point[0]);
    EXPECT_DOUBLE_EQ(lng, point[1]);
  }
}

TEST(Quorlen, RefusesAbsurdInputAndNullOutputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double bad[][2] = {{nan, 116.0}, {39.0, inf}, {91.0, 116.0}, {39.0, -181.0}, {1e300, 1e300}};
  for (const auto& point : bad) {
    double lat = 7, lng = 7;
    EXPECT_EQ(QN_BD2GPS(point[0], point[1], &lat, &lng), -1);
    EXPECT_EQ(lat, 7);
  }
  double lat = 0;
  EXPECT_EQ(QN_GPS2GG(39.9, 116.4, &lat, nullptr), -1);
}

TEST(Quorlen, HookRecordsCallsAndScriptsResults) {
  quorlenhook::ClearCalls();
  quorlenhook::SetResult("QN_BD2GPS", 5);
  double lat = 1, lng = 2;
  EXPECT_EQ(QN_BD2GPS(39.5, 116.25, &lat, &lng), 5);
  EXPECT_EQ(lat, 1);
  quorlenhook::ClearResults();
  EXPECT_EQ(QN_BD2GPS(39.5, 116.25, &lat, &lng), 0);
  ASSERT_EQ(quorlenhook::Calls().size(), 2u);
  EXPECT_EQ(quorlenhook::Calls()[0], "QN_BD2GPS 39.500000 116.250000");
}

}  // namespace
