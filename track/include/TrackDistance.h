// Distances along a track: the great-circle step between two points, the
// jump test and the cumulative distance of each point.
#pragma once

#include <vector>

struct _VehicleTrack_S;

// Metres between two points, rounded half up but not truncated.
double HaversineMetres(const _VehicleTrack_S& from, const _VehicleTrack_S& to);

// 1 when the move from `previous` is faster than a vehicle can go, else 0.
int TrackJumpFlag(const _VehicleTrack_S& previous, const _VehicleTrack_S& point);

// The last GPS-valid point before index `before`; null when there is none.
const _VehicleTrack_S* FindPrevValidPoint(const std::vector<_VehicleTrack_S*>& points, int before);

// Cumulative distance of a received point that is already the list's last
// (index `at`). `gpsDistance` is the track's GPS-distance mode, set here when
// the track starts without a mileage counter.
void AddTrackDistance(const std::vector<_VehicleTrack_S*>& points, int at, int& gpsDistance);

// Cumulative distance of a point converted from an old track file, before it
// is appended: a counter that restarted counts from zero again.
void TrackPointDistance(const std::vector<_VehicleTrack_S*>& points, _VehicleTrack_S& point, int& gpsDistance);
