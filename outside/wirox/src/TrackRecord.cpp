/*
 * Lays out track points and device counts as flat byte records with their fields at fixed offsets.
 * A TrackRecord keeps one buffer for a whole run of points: the constructor writes the vehicle's
 * IDNO, and each Fill overwrites the device's and the point's fields in place. Bytes that no field
 * covers keep their initial zeros.
 */
#include "TrackRecord.h"

#include <algorithm>
#include <cstring>

namespace wirox {

namespace {

constexpr size_t kVehicleIdno = 4;
constexpr size_t kDeviceIdno = 36;
constexpr size_t kIdnoBytes = 32;
constexpr size_t kGps = 72;
constexpr size_t kTimeAgain = 144;

void PutIdno(char* at, std::string_view idno) {
  // Clearing first leaves no tail of a longer IDNO, and copying at most 31 bytes keeps a closing
  // NUL.
  std::memset(at, 0, kIdnoBytes);
  std::memcpy(at, idno.data(), std::min(idno.size(), kIdnoBytes - 1));
}

template <class T>
void Put(char* at, T value) {
  // The type of `value` decides how many bytes are written.
  std::memcpy(at, &value, sizeof(value));
}

}  // namespace

TrackRecord::TrackRecord(std::string_view vehicle) { PutIdno(record_.data() + kVehicleIdno, vehicle); }

const char* TrackRecord::Fill(const wiroxwire::TrackPoint& point, std::string_view device) {
  char* record = record_.data();
  // Compares address and length, not text.
  if (device.data() != lastDevice_.data() || device.size() != lastDevice_.size()) {
    PutIdno(record + kDeviceIdno, device);
    lastDevice_ = device;
  }
  char* gps = record + kGps;
  Put(gps + 0, point.time);
  Put(gps + 4, point.speedFuel);
  Put(gps + 8, point.mileage);
  Put(gps + 12, point.heading);
  Put(gps + 16, point.status0);
  Put(gps + 20, point.status1);
  Put(gps + 24, point.status2);
  Put(gps + 40, point.lng);
  Put(gps + 44, point.lat);
  Put(gps + 48, static_cast<int32_t>(point.altitude));
  Put(gps + 52, point.parking);
  Put(record + kTimeAgain, point.time);
  return record;
}

std::string TrackRecord::DeviceCounts(const std::vector<std::string>& devices, const std::vector<int32_t>& counts) {
  // The shorter list decides: three devices with two counts give two entries.
  const size_t n = std::min(devices.size(), counts.size());
  std::string record(4 + n * WIROX_TRACK_DEV_ENTRY_SIZE, '\0');
  Put(record.data(), static_cast<int32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    char* entry = record.data() + 4 + i * WIROX_TRACK_DEV_ENTRY_SIZE;
    PutIdno(entry, devices[i]);
    Put(entry + 32, int32_t{1});
    Put(entry + 36, counts[i]);
  }
  return record;
}

}  // namespace wirox
