// Web Mercator: world coordinates 0..1 (x east, y south), 256-pixel tiles.
#pragma once

#include <algorithm>
#include <cmath>

namespace vuz {

constexpr int kTileSize = 256;
constexpr int kMinZoom = 2;
constexpr int kMaxZoom = 18;
constexpr double kMaxLatitude = 85.05112878;
constexpr double kEarthRadius = 6378137.0;

struct WorldPoint {
  double x;
  double y;
};

inline WorldPoint Project(double lng, double lat) {
  lat = std::clamp(lat, -kMaxLatitude, kMaxLatitude);
  double s = std::sin(lat * M_PI / 180.0);
  return {(lng + 180.0) / 360.0, 0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)};
}

inline void Unproject(WorldPoint p, double* lng, double* lat) {
  *lng = p.x * 360.0 - 180.0;
  *lat = 90.0 - 360.0 * std::atan(std::exp((p.y - 0.5) * 2 * M_PI)) / M_PI;
}

inline double WorldPixels(int zoom) { return kTileSize * std::ldexp(1.0, zoom); }

// Ground metres per screen pixel at a latitude.
inline double MetresPerPixel(double lat, int zoom) {
  return std::cos(lat * M_PI / 180.0) * 2 * M_PI * kEarthRadius / WorldPixels(zoom);
}

// Great-circle distance in metres.
inline double Distance(double lng1, double lat1, double lng2, double lat2) {
  double p1 = lat1 * M_PI / 180, p2 = lat2 * M_PI / 180;
  double dp = p2 - p1, dl = (lng2 - lng1) * M_PI / 180;
  double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace vuz
