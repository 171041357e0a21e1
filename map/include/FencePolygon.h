// A polygon fence. Tested by the geofence-checker library when it is loaded
// and gave a checker, otherwise in the Gauss-Krueger plane by the even-odd
// rule.
#pragma once

#include "Fence.h"
#include "ZonvexLoader.h"

class CFencePolygon : public CFence {
 public:
  CFencePolygon();
  ~CFencePolygon() override;

  // vertices: longitude and latitude in degrees.
  void SetPoints(const std::vector<FencePoint>& vertices);
  BOOL IsInside(const FencePoint* point) override;

 private:
  bool UsesLibrary() const;
  BOOL IsInsideProjected(const FencePoint* point) const;

  std::vector<FencePoint> m_vertices;  // projected (northing, easting); only without the library's checker
  CZonvexLoader::FenceHandle m_checker = 0;
};
