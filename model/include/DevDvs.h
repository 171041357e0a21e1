// A DVS box (device type 3): its name tables use the DVS layout.
#pragma once

#include "DevBase.h"

class CDevDvs : public CDevBase {
 public:
  CString GetTempSensorName(int n) override;
  CString GetPositionText() override;
  CString GetIoNameText(int n) override;
  int GetIoNameCount() override;
  CString GetDriverName() override;
  CString GetDriverPhone() override;
};
