// The 380-byte status record a device answers a status query with, made
// from what the fleet and the live state say of the device.
#pragma once

#include <string>

#include "Fleet.h"

namespace qorvisim {

std::string DevStatusReply(const SimDevice& device, bool online);
// The fleet's device of that IDNO; null when there is none.
const SimDevice* FindFleetDevice(const Fleet& fleet, const std::string& idno);

}  // namespace qorvisim
