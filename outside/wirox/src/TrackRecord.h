// The 752-byte point record of the track query's data callback, filled from
// the wire's 40-byte points, and the device-count record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TrackPoint.h"
#include "wirox.h"

namespace wirox {

class TrackRecord {
 public:
  explicit TrackRecord(std::string_view vehicle);
  // The record of one point, valid until the next call.
  const char* Fill(const wiroxwire::TrackPoint& point, std::string_view device);

  // n, then per device its IDNO, selected flag 1, point count and 8 zero bytes.
  static std::string DeviceCounts(const std::vector<std::string>& devices, const std::vector<int32_t>& counts);

 private:
  std::array<char, WIROX_TRACK_RECORD_SIZE> record_{};
  std::string_view lastDevice_;
};

}  // namespace wirox
