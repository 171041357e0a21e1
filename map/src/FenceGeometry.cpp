/*
 * Projects longitude and latitude in degrees onto a plane in metres (Gauss-Kruger, zones three
 * degrees wide) and measures distances from a point to a segment there. The easting carries the
 * zone number in its millions, so plane distances are meaningful only between points of the same
 * zone.
 */
#include "FenceGeometry.h"

#include <cmath>

namespace {

// The single-precision value of pi, kept so that distances agree with the
// fences stored by earlier releases to the metre.
constexpr double kPi = 3.1415927410125732;
constexpr double kNearZero = 1e-5;

struct Ellipsoid {
  double a;
  double e2;
  double ep2;
};

constexpr Ellipsoid kEllipsoids[] = {
    {6378137.0, 0.00669437999014, 0.00673949674227},
    {6378245.0, 0.006693421622966, 0.006738525414683},
    {6378140.0, 0.006694384999588, 0.006739501819473},
};

// The number is the index into the table; an unknown one falls back to WGS-84 instead of reading
// outside it.
const Ellipsoid& EllipsoidByNumber(int ellipsoid) {
  return (ellipsoid == 1 || ellipsoid == 2) ? kEllipsoids[ellipsoid] : kEllipsoids[kEllipsoidWgs84];
}

// Metres along the meridian from the equator to latitude B, in radians, as a series in e2; the
// equator itself gives 0.
double MeridianArc(const Ellipsoid& el, double B) {
  const double m0 = el.a * (1 - el.e2);
  const double m2 = 1.5 * el.e2 * m0;
  const double m4 = 1.25 * el.e2 * m2;
  const double m6 = 7.0 / 6.0 * el.e2 * m4;
  const double m8 = 1.125 * el.e2 * m6;
  const double a0 = m0 + m2 / 2 + 3 * m4 / 8 + 5 * m6 / 16 + 35 * m8 / 128;
  const double a2 = m2 / 2 + m4 / 2 + 15 * m6 / 32 + 7 * m8 / 16;
  const double a4 = m4 / 8 + 3 * m6 / 16 + 7 * m8 / 32;
  const double a6 = m6 / 32 + m8 / 16;
  const double a8 = m8 / 128;
  return a0 * B - a2 / 2 * std::sin(2 * B) + a4 / 4 * std::sin(4 * B) - a6 / 6 * std::sin(6 * B) +
         a8 / 8 * std::sin(8 * B);
}

double Length(const double from[2], const double to[2]) {
  return std::hypot(to[0] - from[0], to[1] - from[1]);
}

}  // namespace

double DegreesToRadians(double degrees) { return degrees * kPi / 180.0; }

// Zones are centred on multiples of three degrees: 116.4 gives 1 + 38 = 39, whose central meridian
// is 117 and which runs from 115.5 up to 118.5.
int GaussKrugerZone(double longitude) { return 1 - static_cast<int>(std::trunc((longitude - 1.5) / -3.0)); }

double* ProjectGaussKruger(const FencePoint* in, int ellipsoid, double out[2]) {
  const Ellipsoid& el = EllipsoidByNumber(ellipsoid);
  const int zone = GaussKrugerZone(in->x);
  const double centralMeridian = 3.0 * zone;
  const double B = DegreesToRadians(in->y);
  const double sinB = std::sin(B);
  const double cosB = std::cos(B);
  const double t = std::tan(B);
  const double t2 = t * t;
  const double eta2 = el.ep2 * cosB * cosB;
  const double N = el.a / std::sqrt(1 - el.e2 * sinB * sinB);
  const double m = DegreesToRadians(in->x - centralMeridian) * cosB;
  const double m2 = m * m;
  const double m4 = m2 * m2;
  out[0] = MeridianArc(el, B) +
           N * t * (m2 / 2 + (5 - t2 + 9 * eta2 + 4 * eta2 * eta2) * m4 / 24 + (61 - 58 * t2 + t2 * t2) * m4 * m2 / 720);
  out[1] = N * (m + (1 - t2 + eta2) * m2 * m / 6 + (5 - 18 * t2 + t2 * t2 + 14 * eta2 - 58 * eta2 * t2) * m4 * m / 120) +
           zone * 1000000.0 + 500000.0;
  return out;
}

// The output is cleared before the input is read, so the two must be different vectors. In the
// result x is the northing and y the easting.
void ProjectPoints(const std::vector<FencePoint>& in, int ellipsoid, std::vector<FencePoint>& out) {
  out.clear();
  out.reserve(in.size());
  for (const FencePoint& point : in) {
    double projected[2];
    ProjectGaussKruger(&point, ellipsoid, projected);
    out.push_back({projected[0], projected[1]});
  }
}

// Returns -1 when the foot of the perpendicular falls beyond a and -2 when it falls beyond b, so
// callers must test the sign before using the result as a distance.
double PointToSegmentDistance(const double a[2], const double b[2], const double p[2]) {
  const double da = Length(p, b);
  if (da <= kNearZero) return 0;
  const double db = Length(p, a);
  if (db <= kNearZero) return 0;
  const double dab = Length(a, b);
  if (dab <= kNearZero) return da;
  if (da * da > db * db + dab * dab) return -1;
  if (db * db > dab * dab + da * da) return -2;
  // Heron's formula gives the triangle's area, and twice that over the base is the height: sides
  // 3, 4 and base 5 give s = 6, area 6, distance 2.4.
  const double s = (db + da + dab) / 2;
  const double area = std::sqrt(s * (s - da) * (s - db) * (s - dab));
  return 2 * area / dab;
}
