// The name an operator knows a device's type by.
#pragma once

#include <atlstr.h>

class CDevBase;
class CVehicleBase;

// "MDVR" for every recorder type, "MOBILE" for type 2, "DVR" for type 3;
// empty for other types and without a device.
CString DeviceTypeName(CDevBase* device);
// "MDVR" for a vehicle with a recorder, else its main device's type name.
CString VehicleDeviceTypeName(CVehicleBase* vehicle);
