// Drives the library's exports with random calls and values, and checks that
// on small polygons the library and the map's own geometry agree for points
// farther than 10 m from every edge.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FenceGeometry.h"
#include "FencePolygon.h"
#include "Zonvex.h"
#include "ZonvexLoader.h"

namespace {

constexpr size_t kMaxCheckers = 16;
constexpr double kEdgeMargin = 10.0;

double SegmentDistance(const double a[2], const double b[2], const double p[2]) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

double DistanceToOutline(const std::vector<FencePoint>& polygon, const FencePoint& point) {
  double p[2];
  ProjectGaussKruger(&point, kEllipsoidWgs84, p);
  double nearest = 1e300;
  for (size_t i = 0; i < polygon.size(); ++i) {
    double a[2], b[2];
    ProjectGaussKruger(&polygon[i], kEllipsoidWgs84, a);
    ProjectGaussKruger(&polygon[(i + 1) % polygon.size()], kEllipsoidWgs84, b);
    nearest = std::min(nearest, SegmentDistance(a, b, p));
  }
  return nearest;
}

CFencePolygon& OwnGeometryPolygon() {
  static CFencePolygon* polygon = [] {
    CZonvexLoader::SetLibraryFolder(L"/nonexistent-zonvex-folder/");
    return new CFencePolygon;
  }();
  return *polygon;
}

void CompareWithOwnGeometry(FuzzedDataProvider& data) {
  // A centre well inside one 3-degree zone, and vertices within about 2 km of it.
  const int zone = data.ConsumeIntegralInRange(10, 50);
  const double centreLongitude = 3.0 * zone + data.ConsumeFloatingPointInRange(-1.4, 1.4);
  const double centreLatitude = data.ConsumeFloatingPointInRange(-70.0, 70.0);
  std::vector<FencePoint> polygon(data.ConsumeIntegralInRange<size_t>(3, 8));
  for (FencePoint& vertex : polygon) {
    vertex = {centreLongitude + data.ConsumeFloatingPointInRange(-0.02, 0.02),
              centreLatitude + data.ConsumeFloatingPointInRange(-0.02, 0.02)};
  }
  CFencePolygon& own = OwnGeometryPolygon();
  own.SetPoints(polygon);
  void* checker = nullptr;
  if (LIBVORNIK_CreateFenceChecker(&checker) != 0) return;
  for (size_t i = 0; i < polygon.size(); ++i) {
    LIBVORNIK_AddFencePoint(checker, polygon[i].y, polygon[i].x, i + 1 == polygon.size());
  }
  for (int probe = 0; probe < 8; ++probe) {
    const FencePoint point{centreLongitude + data.ConsumeFloatingPointInRange(-0.03, 0.03),
                           centreLatitude + data.ConsumeFloatingPointInRange(-0.03, 0.03)};
    if (DistanceToOutline(polygon, point) <= kEdgeMargin) continue;
    unsigned char inside = 0;
    LIBVORNIK_IsInFence(checker, point.y, point.x, &inside);
    if ((own.IsInside(&point) != FALSE) != (inside != 0)) __builtin_trap();
  }
  LIBVORNIK_FreeFenceChecker(checker);
}

void* PickChecker(FuzzedDataProvider& data, const std::vector<void*>& checkers) {
  if (checkers.empty() || data.ConsumeBool()) return nullptr;
  return checkers[data.ConsumeIntegralInRange<size_t>(0, checkers.size() - 1)];
}

}  // namespace

// Initialising opens the library's log file, so it is done once per process
// rather than once per input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LIBVORNIK_Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::vector<void*> checkers;
  unsigned char inside = 0;
  while (data.remaining_bytes() > 0) {
    switch (data.ConsumeIntegralInRange(0, 8)) {
      case 0:
      case 1:
      case 2:
        LIBVORNIK_IsInUAE(data.ConsumeFloatingPoint<double>(), data.ConsumeFloatingPoint<double>(), &inside);
        break;
      case 3: {
        void* checker = nullptr;
        if (checkers.size() < kMaxCheckers && LIBVORNIK_CreateFenceChecker(&checker) == 0) checkers.push_back(checker);
        break;
      }
      case 4: {
        void* checker = PickChecker(data, checkers);
        LIBVORNIK_FreeFenceChecker(checker);
        checkers.erase(std::remove(checkers.begin(), checkers.end(), checker), checkers.end());
        break;
      }
      case 5:
        LIBVORNIK_ResetFence(PickChecker(data, checkers));
        break;
      case 6: {
        void* checker = PickChecker(data, checkers);
        const double x = data.ConsumeFloatingPoint<double>();
        const double y = data.ConsumeFloatingPoint<double>();
        LIBVORNIK_AddFencePoint(checker, x, y, data.ConsumeIntegral<int>());
        break;
      }
      case 7: {
        void* checker = PickChecker(data, checkers);
        const double x = data.ConsumeFloatingPoint<double>();
        LIBVORNIK_IsInFence(checker, x, data.ConsumeFloatingPoint<double>(), &inside);
        break;
      }
      case 8:
        CompareWithOwnGeometry(data);
        break;
    }
  }
  for (void* checker : checkers) LIBVORNIK_FreeFenceChecker(checker);
  return 0;
}
