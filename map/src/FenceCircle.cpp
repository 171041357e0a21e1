/*
 * Decides whether a point lies in a circle by its great-circle distance from the centre, with
 * coordinates in degrees and the radius in metres.
 */
#include "FenceCircle.h"

#include <cmath>

#include "FenceGeometry.h"

namespace {

constexpr double kEarthRadiusKm = 6378.137;

double SquaredSine(double angle) {
  const double s = std::sin(angle);
  return s * s;
}

}  // namespace

void CFenceCircle::SetCircle(double longitude, double latitude, double radius) {
  m_longitude = longitude;
  m_latitude = latitude;
  m_radius = radius;
}

BOOL CFenceCircle::IsInside(const FencePoint* point) {
  const double lambdaP = DegreesToRadians(point->x), phiP = DegreesToRadians(point->y);
  const double lambdaC = DegreesToRadians(m_longitude), phiC = DegreesToRadians(m_latitude);
  const double h = SquaredSine((lambdaP - lambdaC) / 2) * std::cos(phiC) * std::cos(phiP) + SquaredSine((phiP - phiC) / 2);
  // Half a metre is added to the distance, so with a radius of 100 a point 99.8 m away (100.3) is
  // outside.
  m_lastDistance = 2 * std::asin(std::sqrt(h)) * kEarthRadiusKm * 1000 + 0.5;
  return m_radius > m_lastDistance ? TRUE : FALSE;
}
