// Status and alarm items of a recorder's storage media, from status word 1.
#pragma once

#include <atlstr.h>

#include "GpsRecords.h"

class CVehicleBase;

// The problem flag is only ever set to 1; the caller initialises it.
void FormatStorageText(unsigned status1, CString& statusText, CString& alarmText, short diskType, int& problem,
                       bool checkAlarms, bool keepFlagOnMissingSecond);
// The problem flag of the storage of the vehicle's last device; 0 without devices.
int CheckStorageAlarm(const _GPSVehicleGps* state, CVehicleBase* vehicle, bool keepFlagOnMissingSecond,
                      CString& alarmText, bool checkAlarms);
