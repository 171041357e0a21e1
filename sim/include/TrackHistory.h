// A vehicle's past track, computed from its route: nothing is stored, so the
// same query gives the same points under the same seed. Time is calendar
// seconds of the local date-times the client asks with; the route's clock is
// seconds since 2000-01-01 00:00. While online the main device reports every
// 2 s when driving and every 10 s when parked (or every `parking` seconds
// when the query asks so); on version-2 servers each further device of the
// vehicle reports every 30 s. Points come in time order, devices in fleet
// order within a second. Points carry the speeding bit above 60 km/h and
// the route's alarm conditions and channel alarms in their status words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Movement.h"
#include "TrackPoint.h"

namespace qorvisim {

class TrackHistory {
 public:
  struct Query {
    int64_t begin = 0, end = 0;  // calendar seconds, both included
    int devices = 1;             // reporting devices of the vehicle
    int distance = 0;            // metres between the main device's points (0: all)
    int parking = 0;             // seconds between points of a parked vehicle (0: 10)
    int altitude = 0;
  };

  static constexpr int64_t kRouteEpoch = 946684800;  // 2000-01-01 00:00 as calendar seconds

  TrackHistory(const Movement& movement, const Route& route, const Query& query);

  // Points per device of the whole query, device 0 first.
  void Count(int64_t* perDevice);
  // Up to `max` further points; 0 at the end.
  size_t Next(wiroxwire::TrackPoint* out, size_t max);

 private:
  bool Reports(int64_t time, int device, bool parked) const;
  // Movement::Online, asked once per spell.
  bool OnlineAt(int64_t routeSeconds);
  bool FarEnough(const VehicleStatus& status);

  const Movement& movement_;
  Route route_;
  Query query_;
  int64_t time_;
  int device_ = 0;
  bool online_ = false, parked_ = false;  // of time_, set at its first device
  bool havePosition_ = false;
  VehicleStatus status_;  // of time_, when havePosition_
  int64_t spell_ = -1;
  bool spellOnline_ = false;
  bool haveLast_ = false;
  double lastLat_ = 0, lastLng_ = 0;
};

}  // namespace qorvisim
