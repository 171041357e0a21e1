// Where each simulated vehicle is at a given time: to and fro along one of the
// main roads of Shenzhen at plausible speeds, with parking stops (ACC off) and
// now and then offline spells, all derived from the seed, the vehicle's index
// and the time.
#pragma once

#include <cstdint>

namespace qorvisim {

// The alarms a vehicle has raised at a time, as its status words carry them.
struct RouteAlarms {
  uint32_t conditions = 0;  // bits 0-7: one of the eight alarm conditions
  uint32_t channels = 0;    // bits 8-15: an alarm of one of channels 0-7
  bool storageFault = false;  // the recorder's storage medium reports a fault
};

struct VehicleStatus {
  double lat = 0, lng = 0;
  double speedKmh = 0;
  int angle = 0;
  double mileageKm = 0;
  int parkingSeconds = 0;
  bool online = true;
  bool acc = true;
  int satellites = 0;
  bool speeding = false;  // over 60 km/h, to the tenth as the speed is reported
  RouteAlarms alarms;
  double fuelLitres = 0;  // falls while driving, filled up at a stop now and then
  int engineRpm = 0;      // 0 with the engine off
  int engineTenths = 0;   // coolant, 0.1 degC: warm while driving, cooling when parked
  int cargoTenths = 0;    // refrigerated cargo, 0.1 degC: cold while driving, warming when parked
  int networkType = 3;    // 4G, live and in the track alike
};

// A road as waypoints of WGS-84 degrees, every leg between them on land.
struct RoadPoint {
  double lng, lat;
};
struct Road {
  const RoadPoint* points;
  int count;
};

// A vehicle's round trip, worked out once for many positions.
struct Route {
  uint64_t base = 0;
  int road = 0;
  double startKm = 0;  // where on its way out and back the vehicle stood at the clock's start
  double cruiseKmh = 0, driveSeconds = 0, parkSeconds = 0;
};

class Movement {
 public:
  explicit Movement(uint32_t seed);
  // The roads the fleet drives on.
  static const Road* Roads(int* count);
  VehicleStatus At(int vehicleIndex, double seconds) const;
  Route RouteOf(int vehicleIndex) const;
  VehicleStatus At(const Route& route, double seconds) const;
  // Whether the vehicle is parked or online then, without its position.
  static bool Parked(const Route& route, double seconds);
  static bool Online(const Route& route, double seconds);
  // Now and then an alarm condition or a channel alarm, each lasting a minute.
  static RouteAlarms AlarmsAt(const Route& route, double seconds);
  // The distance a route has driven from the clock's start to `seconds`.
  static double DrivenKm(const Route& route, double seconds);
  static double FuelLitres(const Route& route, double seconds);
  // Online is the same within each spell of this many seconds.
  static constexpr int kOnlineSpell = 900;
  // The middle of the region the fleet drives in.
  static double CenterLat() { return 22.5431; }
  static double CenterLng() { return 114.0579; }

 private:
  uint32_t seed_;
};

}  // namespace qorvisim
