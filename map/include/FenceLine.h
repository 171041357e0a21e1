// A corridor along a route: inside when the point lies within the width of a
// segment, measured in the Gauss-Krueger plane.
#pragma once

#include "Fence.h"

class CFenceLine : public CFence {
 public:
  // route in degrees; width in metres.
  void SetPoints(const std::vector<FencePoint>& route, double width);
  BOOL IsInside(const FencePoint* point) override;

 private:
  std::vector<FencePoint> m_points;  // projected: northing, easting
  double m_width = 50.0;
};
