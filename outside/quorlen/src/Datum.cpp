#include "Datum.h"

#include <cmath>

namespace datum {
namespace {

// Krasovsky 1940 ellipsoid, as the GCJ-02 transform uses it.
constexpr double kSemiMajor = 6378245.0;
constexpr double kEccentricity2 = 0.00669342162296594323;
constexpr double kPi = 3.14159265358979324;
constexpr double kBdPi = kPi * 3000.0 / 180.0;
// The inverses are found by fixed-point iteration of the forward transforms.
constexpr double kInverseEpsilon = 1e-12;
constexpr int kInverseSteps = 30;

double ShiftLat(double x, double y) {
  double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
  r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
  r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
  return r;
}

double ShiftLng(double x, double y) {
  double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
  r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
  r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
  return r;
}

template <typename Forward>
LngLat Invert(LngLat target, Forward forward) {
  LngLat guess = target;
  for (int step = 0; step < kInverseSteps; ++step) {
    LngLat image = forward(guess);
    double dLng = target.lng - image.lng;
    double dLat = target.lat - image.lat;
    guess.lng += dLng;
    guess.lat += dLat;
    if (std::fabs(dLng) < kInverseEpsilon && std::fabs(dLat) < kInverseEpsilon) break;
  }
  return guess;
}

bool Valid(LngLat p) {
  return std::isfinite(p.lng) && std::isfinite(p.lat) && std::fabs(p.lng) <= 180.0 && std::fabs(p.lat) <= 90.0;
}

}  // namespace

bool OutsideChina(LngLat p) { return p.lng < 72.004 || p.lng > 137.8347 || p.lat < 0.8293 || p.lat > 55.8271; }

LngLat Wgs84ToGcj02(LngLat p) {
  if (OutsideChina(p)) return p;
  double dLat = ShiftLat(p.lng - 105.0, p.lat - 35.0);
  double dLng = ShiftLng(p.lng - 105.0, p.lat - 35.0);
  double radLat = p.lat / 180.0 * kPi;
  double magic = 1 - kEccentricity2 * std::sin(radLat) * std::sin(radLat);
  double sqrtMagic = std::sqrt(magic);
  dLat = (dLat * 180.0) / ((kSemiMajor * (1 - kEccentricity2)) / (magic * sqrtMagic) * kPi);
  dLng = (dLng * 180.0) / (kSemiMajor / sqrtMagic * std::cos(radLat) * kPi);
  return {p.lng + dLng, p.lat + dLat};
}

LngLat Gcj02ToWgs84(LngLat p) {
  if (OutsideChina(p)) return p;
  return Invert(p, Wgs84ToGcj02);
}

LngLat Gcj02ToBd09(LngLat p) {
  double z = std::sqrt(p.lng * p.lng + p.lat * p.lat) + 0.00002 * std::sin(p.lat * kBdPi);
  double theta = std::atan2(p.lat, p.lng) + 0.000003 * std::cos(p.lng * kBdPi);
  return {z * std::cos(theta) + 0.0065, z * std::sin(theta) + 0.006};
}

LngLat Bd09ToGcj02(LngLat p) { return Invert(p, Gcj02ToBd09); }

bool Convert(System from, LngLat in, System to, LngLat* out) {
  if (out == nullptr || !Valid(in)) return false;
  if (from < kWgs84 || from > kBd09 || to < kWgs84 || to > kBd09) return false;
  LngLat gcj = in;
  if (from == kWgs84) gcj = Wgs84ToGcj02(in);
  if (from == kBd09) gcj = Bd09ToGcj02(in);
  if (from == to) {
    *out = in;
  } else if (to == kGcj02) {
    *out = gcj;
  } else if (to == kBd09) {
    *out = Gcj02ToBd09(gcj);
  } else {
    *out = Gcj02ToWgs84(gcj);
  }
  return true;
}

}  // namespace datum
