#include "Movement.h"

#include <algorithm>
#include <cmath>

namespace qorvisim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKmPerDegreeLat = 111.32;
constexpr long kSpeedLimitTenths = 600;
// The vehicles came into service on 2023-01-01 of the routes' clock (seconds from
// 2000-01-01): their odometers count what they have driven since, not since 2000.
constexpr double kInServiceSeconds = 8401.0 * 86400;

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
    : seed_(seed), centerLat_(centerLat), centerLng_(centerLng),
      kmPerDegreeLng_(kKmPerDegreeLat * std::cos(centerLat * kPi / 180)) {}

Route Movement::RouteOf(int index) const {
  Route route;
  route.base = Mix(seed_, static_cast<uint64_t>(index));
  const uint64_t base = route.base;
  const double offsetKm = 15.0 * Unit(Mix(base, 1));
  const double offsetAngle = 2 * kPi * Unit(Mix(base, 2));
  route.radiusA = 1.0 + 4.0 * Unit(Mix(base, 3));
  route.radiusB = 0.6 * route.radiusA + 0.4 * route.radiusA * Unit(Mix(base, 4));
  route.cruiseKmh = 20.0 + 50.0 * Unit(Mix(base, 5));
  route.driveSeconds = 600 + 1800 * Unit(Mix(base, 6));
  route.parkSeconds = 120 + 900 * Unit(Mix(base, 7));
  route.start = 2 * kPi * Unit(Mix(base, 8));
  const double a = route.radiusA, b = route.radiusB;
  route.circumference = kPi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
  route.offsetNorth = offsetKm * std::sin(offsetAngle);
  route.offsetEast = offsetKm * std::cos(offsetAngle);
  return route;
}

VehicleStatus Movement::At(int index, double seconds) const { return At(RouteOf(index), seconds); }

bool Movement::Parked(const Route& route, double seconds) {
  const double cycle = route.driveSeconds + route.parkSeconds;
  return seconds - std::floor(seconds / cycle) * cycle >= route.driveSeconds;
}

bool Movement::Online(const Route& route, double seconds) {
  return Mix(route.base, 10, static_cast<uint64_t>(seconds / kOnlineSpell)) % 20 != 0;
}

RouteAlarms Movement::AlarmsAt(const Route& route, double seconds) {
  const uint64_t draw = Mix(route.base, 12, static_cast<uint64_t>(seconds / 60));
  RouteAlarms alarms;
  if (draw % 40 == 0) alarms.conditions = 1u << ((draw >> 8) % 8);
  if ((draw >> 16) % 90 == 0) alarms.channels = 1u << (8 + (draw >> 24) % 8);
  alarms.storageFault = (draw >> 32) % 25 == 0;
  return alarms;
}

double Movement::DrivenKm(const Route& route, double seconds) {
  double cycle = route.driveSeconds + route.parkSeconds;
  double cycles = std::floor(seconds / cycle);
  double phase = seconds - cycles * cycle;
  double driven = cycles * route.driveSeconds + std::min(phase, route.driveSeconds);
  return driven * route.cruiseKmh / 3600.0;
}

VehicleStatus Movement::At(const Route& route, double seconds) const {
  const uint64_t base = route.base;
  double cycle = route.driveSeconds + route.parkSeconds;
  double phase = seconds - std::floor(seconds / cycle) * cycle;
  bool parked = phase >= route.driveSeconds;
  double distanceKm = DrivenKm(route, seconds);
  double theta = route.start + 2 * kPi * distanceKm / route.circumference;

  double north = route.offsetNorth + route.radiusB * std::sin(theta);
  double east = route.offsetEast + route.radiusA * std::cos(theta);

  VehicleStatus status;
  status.lat = centerLat_ + north / kKmPerDegreeLat;
  status.lng = centerLng_ + east / kmPerDegreeLng_;
  double headingEast = -route.radiusA * std::sin(theta);
  double headingNorth = route.radiusB * std::cos(theta);
  status.angle = static_cast<int>(std::fmod(std::atan2(headingEast, headingNorth) * 180 / kPi + 360, 360));
  double wobble = 0.85 + 0.3 * Unit(Mix(base, 9, static_cast<uint64_t>(seconds / 10)));
  status.speedKmh = parked ? 0 : route.cruiseKmh * wobble;
  status.speeding = std::lround(status.speedKmh * 10) > kSpeedLimitTenths;
  status.mileageKm = 1000 + std::max(0.0, distanceKm - DrivenKm(route, kInServiceSeconds));
  status.parkingSeconds = parked ? static_cast<int>(phase - route.driveSeconds) : 0;
  status.acc = !parked;
  status.online = Online(route, seconds);
  status.satellites = 6 + static_cast<int>(Mix(base, 11, static_cast<uint64_t>(seconds / 60)) % 10);
  status.alarms = AlarmsAt(route, seconds);
  return status;
}

}  // namespace qorvisim
