/*
 * Computes the state of simulated vehicles as a pure function of seed, vehicle index and time, so
 * no vehicle is stepped forward and the same question gets the same answer in whatever order it is
 * asked. RouteOf hashes the seed and index into a fixed Route: a road, a cruising speed, a
 * drive-then-park cycle and a starting point. At splits the time into whole cycles and a phase,
 * turns it into km driven, and places the vehicle along its road's line of points. Fuel,
 * temperatures and alarms come from the same Route and time.
 */
#include "Movement.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

// Keeps the top 53 bits and divides by 2^53, which a double holds exactly, so the result is at
// least 0 and always below 1.
double Unit(uint64_t value) { return static_cast<double>(value >> 11) / 9007199254740992.0; }

// Main roads of Shenzhen, west to east or south to north.
constexpr RoadPoint kShennan[] = {{113.985, 22.541}, {114.020, 22.538}, {114.055, 22.540},
                                  {114.085, 22.543}, {114.105, 22.545}, {114.125, 22.548}};
constexpr RoadPoint kBeihuan[] = {{113.935, 22.560}, {113.990, 22.557}, {114.050, 22.562}, {114.110, 22.570}};
// Runs westward, then north. The order of the points sets where km 0 lies and which heading the
// outward trip has.
constexpr RoadPoint kGuangshen[] = {{114.030, 22.553}, {113.990, 22.566}, {113.940, 22.575}, {113.895, 22.590},
                                    {113.870, 22.615}, {113.835, 22.660}, {113.825, 22.690}, {113.830, 22.730},
                                    {113.800, 22.800}, {113.745, 22.820}};
constexpr RoadPoint kLonggang[] = {{114.120, 22.600}, {114.170, 22.620}, {114.210, 22.650}, {114.250, 22.720}};
constexpr RoadPoint kMeiguan[] = {{114.055, 22.570}, {114.045, 22.620}, {114.040, 22.660}, {114.050, 22.700}};

// The Road keeps a pointer to the points, so the array must outlive it; the arrays above have
// static storage.
template <size_t N>
constexpr Road RoadFrom(const RoadPoint (&points)[N]) {
  return {points, static_cast<int>(N)};
}

Road RoadOf(const Route& route) {
  int count = 0;
  return Movement::Roads(&count)[route.road];
}

// A leg's extent in km, east and north, on the local plane.
void LegKm(const RoadPoint& from, const RoadPoint& to, double* east, double* north) {
  // A degree of longitude shrinks with latitude, so it is scaled by the cosine at the leg's
  // middle: about 102.8 km here against 111.32 for latitude.
  const double kmPerDegreeLng = kKmPerDegreeLat * std::cos((from.lat + to.lat) / 2 * kPi / 180);
  *east = (to.lng - from.lng) * kmPerDegreeLng;
  *north = (to.lat - from.lat) * kKmPerDegreeLat;
}

double RoadKm(const Road& road) {
  double km = 0;
  for (int n = 1; n < road.count; ++n) {
    double east = 0, north = 0;
    LegKm(road.points[n - 1], road.points[n], &east, &north);
    km += std::hypot(east, north);
  }
  return km;
}

struct RoadSpot {
  double lng, lat;
  double heading;  // degrees clockwise from north
};

// Where a vehicle stands that has driven `km` from the road's start, turning
// back at either end.
RoadSpot SpotOn(const Road& road, double km) {
  const double length = RoadKm(road);
  // One lap is out and back. On a 10 km road, 33 km leaves 13, which is past the end, so the
  // vehicle is 7 km from the start and heading back.
  double along = std::fmod(km, 2 * length);
  const bool back = along > length;
  if (back) along = 2 * length - along;
  for (int n = 1; n < road.count; ++n) {
    const RoadPoint& from = road.points[n - 1];
    const RoadPoint& to = road.points[n];
    double east = 0, north = 0;
    LegKm(from, to, &east, &north);
    const double leg = std::hypot(east, north);
    // The last leg is never skipped, so a distance that rounding pushes just past the end still
    // lands here and is held to the end point by the min below.
    if (along > leg && n + 1 < road.count) {
      along -= leg;
      continue;
    }
    const double share = leg > 0 ? std::min(along / leg, 1.0) : 0;
    const double heading = std::atan2(east, north) * 180 / kPi + (back ? 180 : 0);
    return {from.lng + (to.lng - from.lng) * share, from.lat + (to.lat - from.lat) * share, heading};
  }
  // Reached only by a road with fewer than two points.
  return {road.points[0].lng, road.points[0].lat, 0};
}

}  // namespace

Movement::Movement(uint32_t seed) : seed_(seed) {}

const Road* Movement::Roads(int* count) {
  static const Road roads[] = {RoadFrom(kShennan), RoadFrom(kBeihuan), RoadFrom(kGuangshen), RoadFrom(kLonggang),
                               RoadFrom(kMeiguan)};
  *count = static_cast<int>(std::size(roads));
  return roads;
}

Route Movement::RouteOf(int index) const {
  Route route;
  route.base = Mix(seed_, static_cast<uint64_t>(index));
  const uint64_t base = route.base;
  int roads = 0;
  Roads(&roads);
  // The remainder depends on the number of roads, so adding one moves many vehicles to other
  // roads.
  route.road = static_cast<int>(Mix(base, 1) % static_cast<uint64_t>(roads));
  route.cruiseKmh = 20.0 + 50.0 * Unit(Mix(base, 5));
  route.driveSeconds = 600 + 1800 * Unit(Mix(base, 6));
  route.parkSeconds = 120 + 900 * Unit(Mix(base, 7));
  // Needs route.road set first. The factor 2 spreads the starts over the whole lap, so some
  // vehicles begin on the way back.
  route.startKm = 2 * RoadKm(RoadOf(route)) * Unit(Mix(base, 8));
  return route;
}

VehicleStatus Movement::At(int index, double seconds) const { return At(RouteOf(index), seconds); }

bool Movement::Parked(const Route& route, double seconds) {
  const double cycle = route.driveSeconds + route.parkSeconds;
  // Rounding down with floor keeps the phase from going negative for times before zero, where fmod
  // would not.
  return seconds - std::floor(seconds / cycle) * cycle >= route.driveSeconds;
}

bool Movement::Online(const Route& route, double seconds) {
  // The draw stays the same for a whole spell, and about one spell in 20 is offline.
  return Mix(route.base, 10, static_cast<uint64_t>(seconds / kOnlineSpell)) % 20 != 0;
}

RouteAlarms Movement::AlarmsAt(const Route& route, double seconds) {
  // One draw per minute, with different bits of it for each alarm, so an alarm holds for the whole
  // minute. Conditions use bits 0 to 7 and channels bits 8 to 15, at most one of each at a time.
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
  // With 900 s driving, 300 s parked and 36 km/h, 3000 s is two cycles plus 600 s: 2400 s driven,
  // or 24 km.
  double driven = cycles * route.driveSeconds + std::min(phase, route.driveSeconds);
  return driven * route.cruiseKmh / 3600.0;
}

// Each vehicle burns its tank down over some trips and fills it up during
// the stop after the last of them.
double Movement::FuelLitres(const Route& route, double seconds) {
  constexpr double kReserve = 20, kLitresPerKm = 0.25, kRefuelSeconds = 300;
  const double tank = 80 + 120 * Unit(Mix(route.base, 13));
  const double cycle = route.driveSeconds + route.parkSeconds;
  const double perTrip = route.cruiseKmh * route.driveSeconds / 3600 * kLitresPerKm;
  // A 100 litre tank at 2.5 litres a trip gives 80 / 2.5 = 32 trips. The minimum of 1 keeps the
  // remainder below from dividing by zero.
  const int64_t tripsPerTank = std::max<int64_t>(1, static_cast<int64_t>((tank - kReserve) / perTrip));
  const double cycles = std::floor(seconds / cycle);
  // The remainder of a negative number is negative in C++, so adding tripsPerTank brings the trip
  // back into range: -1 of 32 becomes 31.
  const int64_t trip = (static_cast<int64_t>(cycles) % tripsPerTank + tripsPerTank) % tripsPerTank;
  const double phase = seconds - cycles * cycle;
  const double before = tank - static_cast<double>(trip) * perTrip;
  if (phase < route.driveSeconds) return before - route.cruiseKmh * phase / 3600 * kLitresPerKm;
  const double after = before - perTrip;
  if (trip != tripsPerTank - 1) return after;
  // A stop shorter than 300 s fills faster, so the tank is full when the next trip starts from
  // `tank`.
  const double filling = std::min(1.0, (phase - route.driveSeconds) / std::min(kRefuelSeconds, route.parkSeconds));
  return after + (tank - after) * filling;
}

namespace {

// The coolant warms towards 88 degC while driving and cools towards the air's
// 25 degC when parked; the cargo is cooled towards -18 degC while the engine
// runs and warms up when parked.
void SetTemperatures(const Route& route, double phase, VehicleStatus* status) {
  constexpr double kAir = 25, kWarm = 88, kCold = -18;
  // A trip starts at the temperatures the stop before it ends with, so the curves do not jump on
  // departure. After 900 s parked the coolant is at about 48.2 degC and the cargo at about -8.5.
  const double parkedEnd = std::exp(-route.parkSeconds / 900);
  const double coolantAtStart = kAir + (kWarm - kAir) * parkedEnd;
  const double cargoAtStart = kCold + (kAir - kCold) * (1 - std::exp(-route.parkSeconds / 3600));
  double coolant = 0, cargo = 0;
  if (phase < route.driveSeconds) {
    coolant = kWarm - (kWarm - coolantAtStart) * std::exp(-phase / 240);
    cargo = kCold + (cargoAtStart - kCold) * std::exp(-phase / 600);
  } else {
    const double parked = phase - route.driveSeconds;
    coolant = kAir + (kWarm - kAir) * std::exp(-parked / 900);
    cargo = kCold + (kAir - kCold) * (1 - std::exp(-parked / 3600));
  }
  status->engineTenths = static_cast<int>(std::lround(coolant * 10));
  status->cargoTenths = static_cast<int>(std::lround(cargo * 10));
}

}  // namespace

VehicleStatus Movement::At(const Route& route, double seconds) const {
  const uint64_t base = route.base;
  double cycle = route.driveSeconds + route.parkSeconds;
  double phase = seconds - std::floor(seconds / cycle) * cycle;
  bool parked = phase >= route.driveSeconds;
  double distanceKm = DrivenKm(route, seconds);

  VehicleStatus status;
  const RoadSpot spot = SpotOn(RoadOf(route), route.startKm + distanceKm);
  status.lat = spot.lat;
  status.lng = spot.lng;
  // The heading lies between -180 and 360, so 360 is added before the remainder: west, -90,
  // becomes 270.
  status.angle = static_cast<int>(std::fmod(spot.heading + 360, 360));
  // Changes every ten seconds and affects only the reported speed, and the values taken from it;
  // the position and mileage follow the steady cruising speed.
  double wobble = 0.85 + 0.3 * Unit(Mix(base, 9, static_cast<uint64_t>(seconds / 10)));
  status.speedKmh = parked ? 0 : route.cruiseKmh * wobble;
  // Compared in rounded tenths: 60.04 km/h gives 600 and is not speeding, 60.06 gives 601 and is.
  status.speeding = std::lround(status.speedKmh * 10) > kSpeedLimitTenths;
  // Before the in-service time the difference is negative, and the max holds the odometer at 1000.
  status.mileageKm = 1000 + std::max(0.0, distanceKm - DrivenKm(route, kInServiceSeconds));
  status.parkingSeconds = parked ? static_cast<int>(phase - route.driveSeconds) : 0;
  status.acc = !parked;
  status.online = Online(route, seconds);
  status.satellites = 6 + static_cast<int>(Mix(base, 11, static_cast<uint64_t>(seconds / 60)) % 10);
  status.alarms = AlarmsAt(route, seconds);
  status.fuelLitres = FuelLitres(route, seconds);
  status.engineRpm = parked ? 0 : 750 + static_cast<int>(status.speedKmh * 28);
  SetTemperatures(route, phase, &status);
  return status;
}

}  // namespace qorvisim
