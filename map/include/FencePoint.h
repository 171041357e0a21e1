// A fence vertex or test point: longitude then latitude in degrees, or, once
// projected, northing then easting in metres.
#pragma once

struct FencePoint {
  double x;
  double y;
};
static_assert(sizeof(FencePoint) == 16);
