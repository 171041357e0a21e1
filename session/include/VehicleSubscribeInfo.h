// Per-vehicle values that only the JSON subscriptions deliver: passenger
// count, satellite count and HDOP. Locked; any thread.
#pragma once

#include <map>

#include "MutexLock.h"

class CVehicleBase;

struct VehicleSubscribeValues {
  int nPassengerCount = 0;
  int nSatelliteCount = 0;
  double dHdop = 0.0;
};

class CVehicleSubscribeInfo {
 public:
  static CVehicleSubscribeInfo* GetInstance();

  void SetPassengerCount(CVehicleBase* vehicle, int count);
  void SetSatelliteCount(CVehicleBase* vehicle, int count);
  void SetHdop(CVehicleBase* vehicle, double hdop);
  VehicleSubscribeValues Get(CVehicleBase* vehicle);

 private:
  CVehicleSubscribeInfo() = default;
  CMutexLock m_Lock;
  std::map<CVehicleBase*, VehicleSubscribeValues> m_mapValues;
};
