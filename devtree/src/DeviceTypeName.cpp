/*
 * Turns a device or vehicle into a short type label; a recorder wins over the numeric type, and an
 * unlisted type or null device gives empty text.
 */
#include "DeviceTypeName.h"

#include "DevBase.h"
#include "VehicleBase.h"

CString DeviceTypeName(CDevBase* device) {
  if (device == nullptr) return CString();
  if (device->IsRecorderType()) return L"MDVR";
  switch (device->GetDevType()) {
    case 2: return L"MOBILE";
    case 3: return L"DVR";
    default: return CString();
  }
}

CString VehicleDeviceTypeName(CVehicleBase* vehicle) {
  return vehicle->HasRecorderDevice() ? CString(L"MDVR") : DeviceTypeName(vehicle->GetMainDevice());
}
