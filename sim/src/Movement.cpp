#include "Movement.h"

#include <cmath>

namespace qorvisim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKmPerDegreeLat = 111.32;

// A well-mixed number from a few inputs (splitmix64).
uint64_t Mix(uint64_t a, uint64_t b, uint64_t c = 0) {
  uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) ^ (c * 0xBF58476D1CE4E5B9ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

double Unit(uint64_t value) { return static_cast<double>(value >> 11) / 9007199254740992.0; }

}  // namespace

Movement::Movement(uint32_t seed, double centerLat, double centerLng)
    : seed_(seed), centerLat_(centerLat), centerLng_(centerLng) {}

VehicleStatus Movement::At(int index, double seconds) const {
  uint64_t base = Mix(seed_, static_cast<uint64_t>(index));
  double offsetKm = 15.0 * Unit(Mix(base, 1));
  double offsetAngle = 2 * kPi * Unit(Mix(base, 2));
  double radiusA = 1.0 + 4.0 * Unit(Mix(base, 3));
  double radiusB = 0.6 * radiusA + 0.4 * radiusA * Unit(Mix(base, 4));
  double cruiseKmh = 20.0 + 50.0 * Unit(Mix(base, 5));
  double driveSeconds = 600 + 1800 * Unit(Mix(base, 6));
  double parkSeconds = 120 + 900 * Unit(Mix(base, 7));
  double start = 2 * kPi * Unit(Mix(base, 8));

  double cycle = driveSeconds + parkSeconds;
  double cycles = std::floor(seconds / cycle);
  double phase = seconds - cycles * cycle;
  bool parked = phase >= driveSeconds;
  double driven = cycles * driveSeconds + std::min(phase, driveSeconds);

  double circumference = kPi * (3 * (radiusA + radiusB) - std::sqrt((3 * radiusA + radiusB) * (radiusA + 3 * radiusB)));
  double distanceKm = driven * cruiseKmh / 3600.0;
  double theta = start + 2 * kPi * distanceKm / circumference;

  double centerNorth = offsetKm * std::sin(offsetAngle);
  double centerEast = offsetKm * std::cos(offsetAngle);
  double north = centerNorth + radiusB * std::sin(theta);
  double east = centerEast + radiusA * std::cos(theta);
  double kmPerDegreeLng = kKmPerDegreeLat * std::cos(centerLat_ * kPi / 180);

  VehicleStatus status;
  status.lat = centerLat_ + north / kKmPerDegreeLat;
  status.lng = centerLng_ + east / kmPerDegreeLng;
  double headingEast = -radiusA * std::sin(theta);
  double headingNorth = radiusB * std::cos(theta);
  status.angle = static_cast<int>(std::fmod(std::atan2(headingEast, headingNorth) * 180 / kPi + 360, 360));
  double wobble = 0.85 + 0.3 * Unit(Mix(base, 9, static_cast<uint64_t>(seconds / 10)));
  status.speedKmh = parked ? 0 : cruiseKmh * wobble;
  status.mileageKm = 1000 + distanceKm;
  status.parkingSeconds = parked ? static_cast<int>(phase - driveSeconds) : 0;
  status.acc = !parked;
  status.online = Mix(base, 10, static_cast<uint64_t>(seconds / 900)) % 20 != 0;
  status.satellites = 6 + static_cast<int>(Mix(base, 11, static_cast<uint64_t>(seconds / 60)) % 10);
  return status;
}

}  // namespace qorvisim
