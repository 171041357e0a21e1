/*
 * Works out the running distance of a track and flags points that lie implausibly far from the one
 * before. A point's total is that of the nearest valid point before it plus the distance between
 * them, taken from the mileage or, once gpsDistance is 1, from the coordinates; nothing here sets
 * the flag back to 0. AddTrackDistance expects the point to be in the list already,
 * TrackPointDistance expects it not to be.
 */
#include "TrackDistance.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "UnitText.h"
#include "VehicleTrack.h"

namespace {

// The single-precision pi, used in double arithmetic: distances must agree
// with the ones recorded in earlier track files.
constexpr double kTrackPi = 3.1415927410125732;
constexpr double kEarthRadiusKm = 6378.137;

// Seconds of the packed local time on a plain calendar. Taken without the
// time-zone rules: the jump test runs for every point of a track, and asking
// the zone for each one costs a file check.
int64_t CalendarSeconds(const tagPackedTime& time) {
  // Whole days are counted, so 23:59:50 and 00:00:10 on the next day lie 20 seconds apart.
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(time.YearField()) + 2000),
                                         std::chrono::month(time.Month()), std::chrono::day(time.Day())};
  const int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  return days * 86400 + time.Hour() * 3600 + time.Minute() * 60 + time.Second();
}

double Radians(int32_t microDegrees) { return microDegrees / 1000000.0 * kTrackPi / 180.0; }

uint32_t AddedMetres(const _VehicleTrack_S& previous, const _VehicleTrack_S& point, bool gpsMode,
                     bool restartFromZero) {
  if (gpsMode) return static_cast<uint32_t>(HaversineMetres(previous, point));
  // Compared first because the result is unsigned: a fallen mileage would wrap to a huge distance.
  if (point.Gps.uMileage >= previous.Gps.uMileage) return point.Gps.uMileage - previous.Gps.uMileage;
  // When the mileage falls from 500 to 30, old files add 30 and live points add 0.
  return restartFromZero ? point.Gps.uMileage : 0;
}

}  // namespace

double HaversineMetres(const _VehicleTrack_S& from, const _VehicleTrack_S& to) {
  const double lat1 = Radians(from.Gps.nLatitude), lat2 = Radians(to.Gps.nLatitude);
  const double lng1 = Radians(from.Gps.nLongitude), lng2 = Radians(to.Gps.nLongitude);
  const double sinLat = std::sin((lat2 - lat1) / 2), sinLng = std::sin((lng2 - lng1) / 2);
  const double a = sinLat * sinLat + std::cos(lat1) * std::cos(lat2) * sinLng * sinLng;
  // The half makes the cast in AddedMetres round to the nearest metre: 10.7 becomes 11.2 and then
  // 11.
  return std::fabs(2 * std::asin(std::sqrt(a)) * kEarthRadiusKm * 1000 + 0.5);
}

int TrackJumpFlag(const _VehicleTrack_S& previous, const _VehicleTrack_S& point) {
  const int seconds = static_cast<int>(std::llabs(CalendarSeconds(point.Gps.Time) - CalendarSeconds(previous.Gps.Time)));
  return IsPlausibleMove(HaversineMetres(previous, point), seconds) ? 0 : 1;
}

const _VehicleTrack_S* FindPrevValidPoint(const std::vector<_VehicleTrack_S*>& points, int before) {
  for (int i = before - 1; i >= 0; --i) {
    if (IsTrackPointValid(*points[static_cast<size_t>(i)])) return points[static_cast<size_t>(i)];
  }
  return nullptr;
}

void AddTrackDistance(const std::vector<_VehicleTrack_S*>& points, int at, int& gpsDistance) {
  _VehicleTrack_S& point = *points[static_cast<size_t>(at)];
  // The only point in the list has no mileage, so the coordinates have to serve for the rest of
  // the track.
  if (points.size() == 1 && point.Gps.uMileage == 0) gpsDistance = 1;
  const _VehicleTrack_S* previous = FindPrevValidPoint(points, at);
  if (previous == nullptr) return;
  point.uDistance = previous->uDistance + AddedMetres(*previous, point, gpsDistance != 0, false);
}

void TrackPointDistance(const std::vector<_VehicleTrack_S*>& points, _VehicleTrack_S& point, int& gpsDistance) {
  // One listed point means this is the second; both must lack mileage.
  if (points.size() == 1 && points.front()->Gps.uMileage == 0 && point.Gps.uMileage == 0) gpsDistance = 1;
  const _VehicleTrack_S* previous = FindPrevValidPoint(points, static_cast<int>(points.size()));
  if (previous == nullptr) return;
  point.uDistance = previous->uDistance + AddedMetres(*previous, point, gpsDistance != 0, true);
}
