#include "PlaybackInfo.h"

#include <cmath>
#include <cstdint>

namespace qorvisim {
namespace {

void Put16(std::string& block, size_t at, uint16_t value) {
  block[at] = static_cast<char>(value & 0xFF);
  block[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& block, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) block[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Degrees, whole minutes and the rest of the minute in 1/600,000,000 of a
// minute, so that degrees + (minutes / 60 * 1e7 + rest / 3600) * 1e-7 gives
// the coordinate back.
void PutCoordinate(std::string& block, size_t degreesAt, size_t restAt, double coordinate) {
  const double magnitude = std::fabs(coordinate);
  const double degrees = std::floor(magnitude);
  const double minutes = (magnitude - degrees) * 60;
  const double wholeMinutes = std::floor(minutes);
  block[degreesAt] = static_cast<char>(degrees);
  block[degreesAt + 1] = static_cast<char>(wholeMinutes);
  Put32(block, restAt, static_cast<uint32_t>(std::llround((minutes - wholeMinutes) * 6e8)));
}

}  // namespace

std::string PlaybackInfoBlock(const VehicleStatus& status) {
  std::string block(kPlaybackInfoHeader + kPlaybackInfoPositionBytes, '\0');
  Put16(block, 0, kPlaybackInfoPosition);
  Put16(block, 2, static_cast<uint16_t>(block.size()));
  const size_t gps = kPlaybackInfoHeader;
  block[gps] = 'A';
  block[gps + 1] = status.acc ? 0 : 1;  // zero: ACC on
  Put16(block, gps + 2, static_cast<uint16_t>(status.satellites));
  PutCoordinate(block, gps + 4, gps + 8, status.lat);
  PutCoordinate(block, gps + 6, gps + 12, status.lng);
  Put16(block, gps + 16, static_cast<uint16_t>(std::lround(status.speedKmh * 10)));
  block[gps + 18] = status.lat >= 0 ? 'N' : 'S';
  block[gps + 19] = status.lng >= 0 ? 'E' : 'W';
  Put16(block, gps + 20, static_cast<uint16_t>(status.angle));
  Put32(block, gps + 47, static_cast<uint32_t>(std::lround(status.mileageKm * 10)));
  return block;
}

}  // namespace qorvisim
