// A mobile recorder or tracker: every device type but DVS.
#pragma once

#include "DevBase.h"

class CDevMDVR : public CDevBase {
 public:
  CString GetTempSensorName(int n) override;
  CString GetVehicleColor() override;
  CString GetVehicleBand() override;
  CString GetVehicleType() override;
  CString GetVehicleUse() override;
  CString GetVehicleCompany() override;
  CString GetIoNameText(int n) override;
  int GetIoNameCount() override;
  CString GetDriverName() override;
  CString GetDriverPhone() override;
};
