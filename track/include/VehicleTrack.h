// One point of a vehicle's GPS track as the client keeps it in memory and in
// its local track files, and the records the network library hands over
// while a track query runs.
#pragma once

#include <cstddef>
#include <cstring>
#include <cstdint>

#include "GpsRecords.h"

#pragma pack(push, 1)

struct _VehicleTrack_S {
  char szVehiIDNO[32];
  char szDevIDNO[32];   // zero in points converted from old track files
  _GPSVehicleGps Gps;
  int32_t nJump;        // 1: implausible move from the previous point, not drawn
  uint32_t uDistance;   // metres from the start of the track
  uint8_t ucReserve[16];
};

// Announced before the points: the total and two values kept unread.
struct TrackCountRecord {
  int32_t nTotal;
  int32_t nValue1;
  int32_t nValue2;
};

// Version-2 servers: the points of each device of the vehicle; the record
// starts with the entry count.
struct TrackDevCountEntry {
  char szDevIDNO[32];
  int32_t nSelected;
  int32_t nCount;
  uint8_t ucReserve[8];
};

#pragma pack(pop)

static_assert(sizeof(_VehicleTrack_S) == 160, "track point record");
static_assert(offsetof(_VehicleTrack_S, Gps) == 64 && offsetof(_VehicleTrack_S, nJump) == 136 &&
                  offsetof(_VehicleTrack_S, uDistance) == 140,
              "track point layout");
static_assert(sizeof(TrackCountRecord) == 12, "track count record");
static_assert(sizeof(TrackDevCountEntry) == 48, "track device count entry");

// Where the library's per-point record keeps what the client reads.
namespace TrackLibRecord {
constexpr size_t kVehiIdno = 4;
constexpr size_t kDevIdno = 36;
constexpr size_t kGps = 72;
constexpr size_t kTime = 144;
constexpr size_t kSize = 752;
}  // namespace TrackLibRecord

inline uint32_t TrackSpeed(const _VehicleTrack_S& point) { return point.Gps.uSpeedFuel & 0x3FFFu; }
inline uint32_t TrackFuel(const _VehicleTrack_S& point) { return point.Gps.uSpeedFuel >> 14; }

// GPS-valid: the valid bit of status word 0 and both coordinates non-zero.
inline bool IsTrackGpsValid(const _GPSVehicleGps& gps) {
  return (gps.nStatus[0] & 1) != 0 && gps.nLongitude != 0 && gps.nLatitude != 0;
}
inline bool IsTrackPointValid(const _VehicleTrack_S& point) { return IsTrackGpsValid(point.Gps); }

// The point as a device's GPS state, for the texts of a state.
inline _GPSVehicleState TrackPointState(const _VehicleTrack_S& point) {
  _GPSVehicleState state = {};
  std::memcpy(state.szDevIDNO, point.szDevIDNO, sizeof(state.szDevIDNO));
  state.Gps = point.Gps;
  return state;
}
