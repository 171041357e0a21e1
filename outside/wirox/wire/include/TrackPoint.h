// One point of a vehicle's track as the server sends it in a `track-data`
// message: 44 bytes, little-endian, packed back to back in the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wiroxwire {

#pragma pack(push, 1)
struct TrackPoint {
  uint32_t time;       // packed local date-time (bits 0-5 year - 2000, 6-9 month, ... 26-31 second)
  uint32_t speedFuel;  // bits 0-13 speed in 0.1 km/h, bits 14-31 fuel in 0.01 units
  uint32_t mileage;    // metres
  uint32_t heading;    // bits 0-8 degrees
  uint32_t status0;    // bit 0 GPS valid, bit 1 ACC on, bit 13 stopped, bit 14 speeding
  uint32_t status1;    // bits 0-7 alarm conditions
  uint32_t status2;    // bits 8-15 alarms of channels 0-7
  int32_t lng;         // degrees x 1,000,000
  int32_t lat;
  uint32_t parking;    // seconds parked
  uint16_t device;     // index into the query's device list
  int16_t altitude;
};
#pragma pack(pop)
static_assert(sizeof(TrackPoint) == 44);

// Points per `track-data` message (44 KiB of body).
constexpr size_t kTrackPointsPerMessage = 1024;

// Uploads travel in chunks well below the server's 1 MiB message limit; the
// client keeps this many chunks unacknowledged.
constexpr size_t kUploadChunkBytes = 512 * 1024;
constexpr int kUploadWindow = 16;

// What comes before each chunk on an upload's data stream, little-endian:
// where the chunk lies in the file, its size and its CRC-32.
#pragma pack(push, 1)
struct UploadChunkHead {
  uint64_t offset;
  uint32_t bytes;
  uint32_t crc;
};
#pragma pack(pop)
static_assert(sizeof(UploadChunkHead) == 16);

// Packs calendar seconds (taken as local time, no zone applied) the way the
// records carry dates; 0 for times before 2000 or after 2063.
uint32_t PackTime(int64_t calendarSeconds);
// Seconds of a "YYYY-MM-DD hh:mm:ss" text taken as UTC; -1 when malformed.
int64_t ParseTimeText(std::string_view text);

}  // namespace wiroxwire
