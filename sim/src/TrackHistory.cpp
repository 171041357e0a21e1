/*
 * Generates the track points a vehicle's devices would have reported between two times, computing
 * them from the movement model instead of storing them. Next walks second by second and, within a
 * second, device by device, resuming where the last call stopped. Count gives the number of points
 * per device under the same reporting rules. Both rely on Reports for the interval and OnlineAt
 * for gaps.
 */
#include "TrackHistory.h"

#include <cmath>

namespace qorvisim {

namespace {

constexpr int kDriveStep = 2, kParkStep = 10, kFurtherStep = 30;

// Great-circle distance by the haversine formula, in metres from degrees: 0.001 degrees of
// latitude comes to about 111 m.
double Metres(double lat1, double lng1, double lat2, double lng2) {
  constexpr double kRadians = 3.14159265358979323846 / 180;
  const double a = std::pow(std::sin((lat2 - lat1) * kRadians / 2), 2) +
                   std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) *
                       std::pow(std::sin((lng2 - lng1) * kRadians / 2), 2);
  return 2 * std::asin(std::sqrt(a)) * 6378137.0;
}

}  // namespace

TrackHistory::TrackHistory(const Movement& movement, const Route& route, const Query& query)
    : movement_(movement), route_(route), query_(query), time_(query.begin) {}

// Times are tested by remainder, so points fall on fixed multiples wherever the query begins: a
// driving device 0 reports at second 120 but not 121.
bool TrackHistory::Reports(int64_t time, int device, bool parked) const {
  if (device > 0) return time % kFurtherStep == 0;
  if (!parked) return time % kDriveStep == 0;
  return time % (query_.parking > 0 ? query_.parking : kParkStep) == 0;
}

// Caches the answer for one spell, so a walk through consecutive seconds asks Movement once per
// spell.
bool TrackHistory::OnlineAt(int64_t routeSeconds) {
  const int64_t spell = routeSeconds / Movement::kOnlineSpell;
  if (spell != spell_) {
    spell_ = spell;
    spellOnline_ = Movement::Online(route_, static_cast<double>(routeSeconds));
  }
  return spellOnline_;
}

// Distance is measured from the last point kept, not the last one tested. With a limit of 50 m,
// points 30 m and 60 m from the kept one give a drop, then a keep.
bool TrackHistory::FarEnough(const VehicleStatus& status) {
  if (query_.distance > 0 && haveLast_ && Metres(lastLat_, lastLng_, status.lat, status.lng) < query_.distance) {
    return false;
  }
  haveLast_ = true;
  lastLat_ = status.lat;
  lastLng_ = status.lng;
  return true;
}

void TrackHistory::Count(int64_t* perDevice) {
  for (int device = 0; device < query_.devices; ++device) perDevice[device] = 0;
  if (query_.distance > 0) {
    // Which points pass depends on the positions: walk them.
    TrackHistory walk(movement_, route_, query_);
    wiroxwire::TrackPoint points[1024];
    for (size_t got; (got = walk.Next(points, 1024)) > 0;) {
      for (size_t i = 0; i < got; ++i) ++perDevice[points[i].device];
    }
    return;
  }
  for (int64_t time = query_.begin; time <= query_.end; ++time) {
    if (!OnlineAt(time - kRouteEpoch)) continue;
    const bool parked = Movement::Parked(route_, static_cast<double>(time - kRouteEpoch));
    for (int device = 0; device < query_.devices; ++device) {
      if (Reports(time, device, parked)) ++perDevice[device];
    }
  }
}

size_t TrackHistory::Next(wiroxwire::TrackPoint* out, size_t max) {
  size_t count = 0;
  while (count < max && time_ <= query_.end) {
    const int64_t when = time_;
    const int device = device_;
    // The cursor moves on before any test can skip the point, so no skip repeats a pair.
    if (++device_ == query_.devices) {
      device_ = 0;
      ++time_;
    }
    const double seconds = static_cast<double>(when - kRouteEpoch);
    // Device 0 opens each second and sets the state the other devices share. It lives in members
    // because a full buffer can end a call mid-second.
    if (device == 0) {
      havePosition_ = false;
      online_ = OnlineAt(when - kRouteEpoch);
      parked_ = online_ && Movement::Parked(route_, seconds);
    }
    if (!online_ || !Reports(when, device, parked_)) continue;
    if (!havePosition_) {
      status_ = movement_.At(route_, seconds);
      havePosition_ = true;
    }
    // The distance limit thins device 0 only.
    if (device == 0 && !FarEnough(status_)) continue;
    const bool parked = parked_;
    wiroxwire::TrackPoint& point = out[count++];
    point.time = wiroxwire::PackTime(when);
    // Speed in tenths takes the low 14 bits and fuel in hundredths the 18 above: 62.5 km/h is
    // stored as 625, 40.25 litres as 4025. The masks keep either from spilling over.
    const uint32_t speed = static_cast<uint32_t>(std::lround(status_.speedKmh * 10)) & 0x3FFF;
    const uint32_t fuel = static_cast<uint32_t>(std::lround(status_.fuelLitres * 100)) & 0x3FFFF;
    point.speedFuel = speed | fuel << 14;
    point.mileage = static_cast<uint32_t>(status_.mileageKm * 1000);
    point.heading = (static_cast<uint32_t>(status_.angle) & 0x1FF) | static_cast<uint32_t>(status_.networkType) << 12;
    // The storage medium as the live status words give it: 1 normal, 2 faulty.
    const uint32_t storage = status_.alarms.storageFault ? 2u << 8 : 1u << 8;
    point.status0 = 1u | (status_.acc ? 2u : 0u) | storage | (parked ? 0x2000u : 0u) | (status_.speeding ? 0x4000u : 0u);
    point.status1 = status_.alarms.conditions;
    point.status2 = status_.alarms.channels;
    // Millionths of a degree fit 32 bits, as 180 degrees is 180000000.
    point.lng = static_cast<int32_t>(std::lround(status_.lng * 1000000));
    point.lat = static_cast<int32_t>(std::lround(status_.lat * 1000000));
    point.parking = static_cast<uint32_t>(status_.parkingSeconds);
    point.device = static_cast<uint16_t>(device);
    point.altitude = static_cast<int16_t>(query_.altitude);
  }
  return count;
}

}  // namespace qorvisim
