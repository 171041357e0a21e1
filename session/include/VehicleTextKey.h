// Keys under which a vehicle keeps its device attributes (CVehicleBase::SetTextById).
#pragma once

#include <atlstr.h>

// "IMEI" 0 ... "ICCID" 12; any other name -1.
int VehicleTextKeyFromName(const CString& name);

constexpr int VEHICLE_TEXT_ICCID = 12;
