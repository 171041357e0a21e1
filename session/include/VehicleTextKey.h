// Keys under which a vehicle keeps its device attributes (CVehicleBase::SetTextById).
#pragma once

#include <string_view>

// The attribute's name as the server sends it (UTF-8): "IMEI" 0 ... "ICCID"
// 12; any other name -1.
int VehicleTextKeyFromName(std::string_view name);

constexpr int VEHICLE_TEXT_ICCID = 12;
