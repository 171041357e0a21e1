// A circle around a centre, tested by the haversine distance on a sphere.
#pragma once

#include "Fence.h"

class CFenceCircle : public CFence {
 public:
  // Centre in degrees, radius in metres.
  void SetCircle(double longitude, double latitude, double radius);
  // The distance in metres plus one half found by the last IsInside.
  double GetLastDistance() const { return m_lastDistance; }
  BOOL IsInside(const FencePoint* point) override;

 private:
  double m_longitude = 0;
  double m_latitude = 0;
  double m_radius = 0;
  double m_lastDistance = 0;
};
