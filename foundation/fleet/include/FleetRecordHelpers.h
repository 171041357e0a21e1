// Fleet record helpers: the device record of a vehicle's single terminal, an
// ANSI copy of a vehicle record, and the picture of a user's map marker.
#pragma once

#include <afx.h>

#include "GpsRecords.h"

// For servers that send the terminal inside the vehicle record. The device
// record is cleared first.
void VehicleToDeviceRecord(_GPSDeviceInfo* device, const _GPSVehicleInfo* vehicle);

// Copies the record and rewrites its UTF-8 texts in the ANSI code page. Which
// name tables are texts depends on the 32-bit value at offset 84 (1, 16 or
// 256); every converted text stays terminated within its field.
void VehicleRecordToAnsi(_GPSVehicleInfo* out, const _GPSVehicleInfo* in);

CString GetMarkerPicturePath(int markerId);
