// The extra-information block a device sends beside a played recording: the
// vehicle's position, speed and heading when the pictures were taken.
// Little-endian: flags (bit 3: position present), total length, eight
// unused bytes, then the 51-byte position block.
#pragma once

#include <string>

#include "Movement.h"

namespace qorvisim {

constexpr int kPlaybackInfoPosition = 0x08;
constexpr size_t kPlaybackInfoHeader = 12;
constexpr size_t kPlaybackInfoPositionBytes = 51;

std::string PlaybackInfoBlock(const VehicleStatus& status);

}  // namespace qorvisim
