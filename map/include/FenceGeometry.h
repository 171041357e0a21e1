// Plane geometry of the fences: Gauss-Krueger projection in 3-degree zones
// and the distance of a point from a segment.
#pragma once

#include <vector>

#include "FencePoint.h"

// Ellipsoids by number: 0 WGS84, 1 Krasovsky 1940, 2 IAG-75; other values select 0.
constexpr int kEllipsoidWgs84 = 0;

double DegreesToRadians(double degrees);

// Zone number of a longitude; its central meridian is 3 * zone degrees.
int GaussKrugerZone(double longitude);

// out[0] the northing, out[1] the easting in metres; the zone number is carried
// in the millions of the easting.
double* ProjectGaussKruger(const FencePoint* in, int ellipsoid, double out[2]);
void ProjectPoints(const std::vector<FencePoint>& in, int ellipsoid, std::vector<FencePoint>& out);

// Distance of p from the segment a-b in plane metres; -1 when the foot of the
// perpendicular lies beyond a, -2 when beyond b.
double PointToSegmentDistance(const double a[2], const double b[2], const double p[2]);
